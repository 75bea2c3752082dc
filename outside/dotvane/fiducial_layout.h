#pragma once
// Argument layouts of the new-style comparators. Every array is passed as a pointer to
// its first Long; positions below count from 0.
//   block means  4,096 Longs: (a-1) + 64*(b-1) holds the mean of block row a, block
//                column b (rows 4a-3..4a, columns 4b-3..4b of the extract), 0..254, or
//                255 for a block with a masked cell
//   spot scores  200 Longs: element i-1 holds the score of spot i plus 1 (1..256)
//   spot rows, spot columns, spot types  200 Longs each (types 1..3, stripes only)
//   spot count   one Long, 0..200
//   seeds        27 Longs: (s-1) + 9*(c-1) holds spot number c (1..3) of seed set s
//   seed count   one Long, 0..9
//   top map, bottom map  2,738 Longs: bit (y-1)*296 + (x-1) set when pixel (x, y) of
//                the 296 by 296 dilation image is black; pixel (x, y) is extract column
//                x-20, row y-20. Bit p lives in Long p/32 at position p%32.
#include "shared/numeric_types.h"

namespace tavrin::fiducial {

inline constexpr int kBlockSide = 64;
inline constexpr int kBlockMeans = kBlockSide * kBlockSide;
inline constexpr int kMaskedBlock = 255;
inline constexpr int kSpotSlots = 200;
inline constexpr int kSeedSets = 9;
inline constexpr int kSeedSlots = kSeedSets * 3;
inline constexpr int kMapSide = 296;
inline constexpr int kMapBorder = 20;
inline constexpr int kMapLongs = 2738;
inline constexpr int kGridCells = 256;  // extract rows and columns
static_assert(kMapLongs * 32 == kMapSide * kMapSide);

// Result codes of the comparator entries (their return value).
inline constexpr Long kCompared = 0;
inline constexpr Long kBadArguments = -1;  // a count out of range or a null pointer

// One extract as the comparators see it: views of the caller's arrays, never copies.
// The maps are null when the call does not pass them (A's maps, B's seeds).
struct ExtractView {
    const Long* block_means = nullptr;
    const Long* spot_scores = nullptr;
    const Long* spot_rows = nullptr;
    const Long* spot_cols = nullptr;
    const Long* spot_types = nullptr;  // null for dot patterns
    int spot_count = 0;
    const Long* seeds = nullptr;
    int seed_count = 0;
    const Long* top_map = nullptr;
    const Long* bot_map = nullptr;  // null for dot patterns

    Long block_mean(int a, int b) const { return block_means[(a - 1) + kBlockSide * (b - 1)]; }
    // Spot number c (1..3) of seed set s (1..seed_count).
    int seed_spot(int s, int c) const { return int(seeds[(s - 1) + kSeedSets * (c - 1)]); }
};

// Pixel (x, y) of a dilation map, x and y from 1 to 296; false outside the image.
inline bool map_pixel(const Long* map, int x, int y) {
    if (x < 1 || y < 1 || x > kMapSide || y > kMapSide) return false;
    const int p = (y - 1) * kMapSide + (x - 1);
    return (std::uint32_t(map[p >> 5]) >> (p & 31)) & 1u;
}

}  // namespace tavrin::fiducial
