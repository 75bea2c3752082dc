#pragma once
// One extract's key points in the form the matcher works on: positions, scales and
// orientations as separate columns, descriptors one key point after the other (so
// that a distance walks contiguous memory), held as 16-bit values when they are small
// enough for the fast integer distance, else as floats.
#include <cstdint>
#include <vector>
#include "shared/numeric_types.h"

namespace tavrin::rankmill {

inline constexpr int kDescriptorLength = 128;
// Descriptor values up to this size keep every integer dot product inside 32 bits.
inline constexpr Long kSmallDescriptorLimit = 2047;
// Orientations fall in this many equal sectors of the full turn, from -pi.
inline constexpr int kTurnSectors = 16;

// The sector of a turn in [-pi, pi]; -1 when the turn is not a number.
int turn_sector(double turn);

struct KeyList {
    int count = 0;
    std::vector<double> row, col, scale, orientation;
    std::vector<double> cos_o, sin_o, log2_scale;  // for the neighbourhood test
    std::vector<double> turn;  // atan2(sin_o, cos_o): which sectors a search looks in
    // The key points with a usable place and turn, sector of turn after sector, each
    // sector in order of row, with copies of what the neighbourhood test reads: a
    // search then scans one contiguous band of rows in each sector within reach.
    struct ByTurnAndRow {
        std::vector<int> index;
        std::vector<double> row, col, cos_o, sin_o, log2_scale;
        int sector_start[kTurnSectors + 1] = {};  // sector s is [start[s], start[s + 1])
    } by_turn;
    bool small_values = true;           // descriptors in `packed`, else in `wide`
    // count x 128, one key after the other. A list read back from bytes
    // (key_list_bytes.h) leaves it empty when `bytes` holds the values and this
    // processor searches bytes directly; the 16-bit search then widens them.
    std::vector<std::int16_t> packed;
    std::vector<float> wide;            // count x 128, used when a value is large
    std::vector<std::int64_t> norm2;    // squared length of each descriptor
    // When every value lies in 0..255 (as SIFT's do): the descriptors again as bytes,
    // and each norm2 less 256 times the descriptor's sum, for the byte kernel (which
    // multiplies by the other descriptor less 128); else both empty.
    std::vector<std::uint8_t> bytes;
    std::vector<std::int64_t> byte_norm2;
};

// Fills `bytes` and `byte_norm2` from `packed` when every value fits a byte.
void add_bytes(KeyList& list);

// Reads `n` key points from tables stored column by column with `n` rows: `loc` n x 4
// (row, column, scale, orientation) and `desc` n x 128.
KeyList make_key_list(int n, const double* loc, const Long* desc);

}  // namespace tavrin::rankmill
