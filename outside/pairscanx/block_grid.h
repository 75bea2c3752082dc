#pragma once
// A fingerprint's block image prepared for correlation at two levels: the blocks
// themselves (fine) and pooled cells of pool_rows x pool_cols blocks (coarse). Each
// level is kept as 16-bit values with the masked cells set to 0, a 0/1 mask and a
// 0/-1 mask, in rows padded on every side by masked cells so that a shifted partner
// can be read without bounds checks.
#include <array>
#include <cstdint>
#include <vector>

namespace tavrin::pairscanx {

// Block value that marks a masked block.
inline constexpr std::uint8_t kMaskedBlock = 64;

struct Level {
    int rows = 0, cols = 0;  // cells, without padding
    int pad = 0;             // masked cells around them
    int stride = 0;          // values per padded row, a multiple of 16
    std::vector<std::int16_t> value, unit, all_ones;
    int unmasked = 0;

    std::int64_t at(int r, int c) const {  // offset of cell (r, c), from 0, inside the padding
        return std::int64_t(r + pad) * stride + (c + pad);
    }
};

struct BlockGrid {
    Level fine, coarse;
    // Unmasked fine cells in each quarter (rows and columns halved, rounding down):
    // top left, top right, bottom left, bottom right.
    std::array<std::int64_t, 4> quarter_unmasked{};
};

// Four times the mean of n values summing to `sum`, rounded half up:
// std::lround(4.0 * sum / n) in whole numbers, floor((8 sum + n) / 2n). The quotient
// has denominator 2n, so its rounded double is never taken across a whole number:
// truncating it is exact, and it needs no branch on n as an integer division by an
// unknown n would.
inline int pooled_value(int sum, int n) { return int(double(8 * sum + n) / double(2 * n)); }

// `blocks` holds rows x cols values 0..63, 64 masked, row after row. A pooled cell is
// four times the mean of its unmasked blocks, rounded (0..252); it is masked only when
// all its blocks are, so scattered masked cells do not blank whole regions. `coarse_pad` and `fine_pad` are the largest shifts searched.
BlockGrid prepare_grid(const std::vector<std::uint8_t>& blocks, int rows, int cols, int pool_rows, int pool_cols,
                       int coarse_pad, int fine_pad);
// The same into `into`, reusing its memory.
void prepare_grid(const std::vector<std::uint8_t>& blocks, int rows, int cols, int pool_rows, int pool_cols,
                  int coarse_pad, int fine_pad, BlockGrid& into);

}  // namespace tavrin::pairscanx
