#pragma once
// Fixed byte layouts of the per-cell extract files and the rounding they use.
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include "shared/helpers/string_to_bytes.h"
#include "shared/numeric_types.h"

namespace tavrin {

static_assert(std::endian::native == std::endian::little, "extract files are little-endian");

inline constexpr int kExtractBytes = 256 * 256;       // raw extract, anim.pgm samples, fingerprint image
inline constexpr int kBlockSide = 64;                 // 64 by 64 blocks of 4 by 4 cells
inline constexpr int kBlockMeanBytes = kBlockSide * kBlockSide;
inline constexpr int kMaxSavedSpots = 100;
inline constexpr Byte kMaskedCellByte = 255;
inline constexpr char kPgmHeader[] = "P5 256 256 255 ";  // 15 characters, no line end
static_assert(sizeof(kPgmHeader) - 1 == 15);

// The 296 by 296 dilation image as a bit map: 87,616 bits in 2,738 Longs.
inline constexpr int kDilationSide = 296;
inline constexpr int kDilationBorder = 20;  // pixel (x, y) is extract column x-20, row y-20
inline constexpr int kBitMapLongs = 2738;
using BitMap = std::array<Long, kBitMapLongs>;
static_assert(kBitMapLongs * 32 == kDilationSide * kDilationSide);
static_assert(sizeof(BitMap) == 10952);

// One spot of the compnew file: 3 bytes, or 4 with the type for two-map stripe patterns.
struct SpotRecord3 {
    Byte score, row, col;
    bool operator==(const SpotRecord3&) const = default;
};
struct SpotRecord4 {
    Byte score, row, col, type;
    bool operator==(const SpotRecord4&) const = default;
};
struct SeedRecord {
    Byte first, second, third;
    bool operator==(const SeedRecord&) const = default;
};
static_assert(sizeof(SpotRecord3) == 3 && offsetof(SpotRecord3, col) == 2);
static_assert(sizeof(SpotRecord4) == 4 && offsetof(SpotRecord4, type) == 3);
static_assert(sizeof(SeedRecord) == 3 && offsetof(SeedRecord, third) == 2);

// The fingerprint request: eight Long parameters and six Doubles, an 80-byte name.
inline constexpr std::array<Long, 8> kFingerprintParams = {64, 64, 17, 17, 16, 16, 2, 2};
// The names are string_to_bytes records.
using NameBuffer = Record80;
static_assert(sizeof(kFingerprintParams) == 32 && sizeof(NameBuffer) == 80);

// Nearest whole number, halves to even (the default rounding mode).
inline double round_half_even(double v) { return std::nearbyint(v); }

// Rounded and held to 0..hi; NaN counts as 0.
inline Byte clamp_to_byte(double v, int hi = 255) {
    if (!(v > 0)) return 0;
    const double r = round_half_even(v);
    return r >= hi ? Byte(hi) : Byte(r);
}

}  // namespace tavrin
