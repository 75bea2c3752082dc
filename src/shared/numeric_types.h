#pragma once
// The fixed widths that hold in every file record and every argument handed to an
// outside component.
#include <cstdint>

namespace tavrin {
using Integer = std::int16_t;
using Long = std::int32_t;
using Single = float;
using Byte = std::uint8_t;
}  // namespace tavrin
