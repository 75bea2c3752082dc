#pragma once
// Bit arrays of Longs: bit i lives in element i / 32 (0-based here) at position
// i % 32 from the least significant bit, position 31 being the sign bit.
#include <span>
#include "shared/numeric_types.h"

namespace tavrin {

// Sets bit `bit` of `bits`. A bit number outside the array writes nothing and
// returns false.
inline bool set_bit(std::span<Long> bits, std::int64_t bit) {
    if (bit < 0 || bit >= std::int64_t(bits.size()) * 32) return false;
    const auto element = size_t(bit / 32);
    const auto mask = std::uint32_t(1) << unsigned(bit % 32);
    bits[element] = Long(std::uint32_t(bits[element]) | mask);
    return true;
}

}  // namespace tavrin
