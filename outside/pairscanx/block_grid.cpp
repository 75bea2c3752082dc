#include "block_grid.h"

#include <cmath>

namespace tavrin::pairscanx {

namespace {

// Refills `l`, keeping its memory: a run that streams prints through one grid then
// touches no fresh pages.
void make_level(Level& l, int rows, int cols, int pad) {
    l.rows = rows;
    l.cols = cols;
    l.pad = pad;
    l.stride = ((cols + 2 * pad + 15) / 16) * 16 + 16;  // room for a full vector past the last cell
    const size_t size = size_t(rows + 2 * pad) * size_t(l.stride);
    l.value.assign(size, 0);
    l.unit.assign(size, 0);
    l.all_ones.assign(size, 0);
    l.unmasked = 0;
}

void put(Level& l, int r, int c, int v) {
    const auto k = size_t(l.at(r, c));
    l.value[k] = std::int16_t(v);
    l.unit[k] = 1;
    l.all_ones[k] = -1;
    ++l.unmasked;
}

}  // namespace

BlockGrid prepare_grid(const std::vector<std::uint8_t>& blocks, int rows, int cols, int pool_rows, int pool_cols,
                       int coarse_pad, int fine_pad) {
    BlockGrid g;
    prepare_grid(blocks, rows, cols, pool_rows, pool_cols, coarse_pad, fine_pad, g);
    return g;
}

void prepare_grid(const std::vector<std::uint8_t>& blocks, int rows, int cols, int pool_rows, int pool_cols,
                  int coarse_pad, int fine_pad, BlockGrid& g) {
    make_level(g.fine, rows, cols, fine_pad);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const std::uint8_t v = blocks[size_t(r) * size_t(cols) + size_t(c)];
            if (v < kMaskedBlock) put(g.fine, r, c, v);
        }

    const int pr = rows / pool_rows, pc = cols / pool_cols;
    make_level(g.coarse, pr, pc, coarse_pad);
    for (int r = 0; r < pr; ++r)
        for (int c = 0; c < pc; ++c) {
            int sum = 0, n = 0;
            for (int i = 0; i < pool_rows; ++i)
                for (int j = 0; j < pool_cols; ++j) {
                    const std::uint8_t v = blocks[size_t(r * pool_rows + i) * size_t(cols) + size_t(c * pool_cols + j)];
                    if (v >= kMaskedBlock) continue;
                    sum += v;
                    ++n;
                }
            if (n > 0) put(g.coarse, r, c, int(std::lround(4.0 * double(sum) / n)));
        }
}

}  // namespace tavrin::pairscanx
