#pragma once
// The larger and the smaller of two Integers; on a tie either is the same value.
#include "shared/numeric_types.h"

namespace tavrin {

constexpr Integer larger(Integer int1, Integer int2) { return int1 > int2 ? int1 : int2; }
constexpr Integer smaller(Integer int1, Integer int2) { return int1 < int2 ? int1 : int2; }

}  // namespace tavrin
