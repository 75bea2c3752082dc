#pragma once
// Conversions of floating-point values to whole numbers: nearest, halves to even (the
// default rounding mode), as every conversion to Integer, Long or Byte in the program.
#include <cmath>
#include "shared/numeric_types.h"

namespace tavrin::workbench {

inline long round_even(double v) { return std::lrint(v); }
inline Long to_long(double v) { return Long(std::lrint(v)); }

}  // namespace tavrin::workbench
