#include "block_grid.h"

#include <algorithm>
#include <cstddef>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PAIRSCANX_GRID_X86 1
#endif

namespace tavrin::pairscanx {

namespace {

// Sets `l` up for a grid of rows x cols, keeping its memory: a run that streams prints
// through one grid then touches no fresh pages. The padding is cleared only when the
// layout changes; every cell inside it is written afresh by set().
void make_level(Level& l, int rows, int cols, int pad) {
    const int stride = ((cols + 2 * pad + 15) / 16) * 16 + 16;  // room for a full vector past the last cell
    const size_t size = size_t(rows + 2 * pad) * size_t(stride);
    const bool same = l.rows == rows && l.cols == cols && l.pad == pad && l.stride == stride && l.value.size() == size;
    l.rows = rows;
    l.cols = cols;
    l.pad = pad;
    l.stride = stride;
    if (!same) {
        l.value.assign(size, 0);
        l.unit.assign(size, 0);
        l.all_ones.assign(size, 0);
    }
    l.unmasked = 0;
}

// Cell (r, c) holds `v`, or is masked when `open` is false.
inline void set(Level& l, int r, int c, int v, bool open) {
    const auto k = size_t(l.at(r, c));
    l.value[k] = std::int16_t(open ? v : 0);
    l.unit[k] = std::int16_t(open ? 1 : 0);
    l.all_ones[k] = std::int16_t(open ? -1 : 0);
    l.unmasked += open ? 1 : 0;
}

// Cells [c0, c1) of row r from `blocks` (the row's blocks); returns how many are open.
int set_cells_plain(Level& l, int r, const std::uint8_t* blocks, int c0, int c1) {
    const int before = l.unmasked;
    for (int c = c0; c < c1; ++c) set(l, r, c, blocks[c], blocks[c] < kMaskedBlock);
    return l.unmasked - before;
}

// Adds a row's open values and open cells, from column `from` on, to the columns'.
void add_columns_plain(const std::uint8_t* row, int from, int cols, int* sum, int* open) {
    for (int c = from; c < cols; ++c) {
        const bool is_open = row[c] < kMaskedBlock;
        sum[c] += is_open ? row[c] : 0;
        open[c] += is_open ? 1 : 0;
    }
}

#ifdef PAIRSCANX_GRID_X86
// The same eight columns at a time.
__attribute__((target("avx2"))) void add_columns_avx2(const std::uint8_t* row, int cols, int* sum, int* open) {
    int c = 0;
    for (; c + 8 <= cols; c += 8) {
        const __m256i v = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + c)));
        const __m256i is_open = _mm256_cmpgt_epi32(_mm256_set1_epi32(kMaskedBlock), v);
        __m256i* s = reinterpret_cast<__m256i*>(sum + c);
        __m256i* n = reinterpret_cast<__m256i*>(open + c);
        _mm256_storeu_si256(s, _mm256_add_epi32(_mm256_loadu_si256(s), _mm256_and_si256(is_open, v)));
        _mm256_storeu_si256(n, _mm256_sub_epi32(_mm256_loadu_si256(n), is_open));  // all ones: -1
    }
    add_columns_plain(row, c, cols, sum, open);
}

// The same sixteen cells at a time.
__attribute__((target("avx2"))) int set_cells_avx2(Level& l, int r, const std::uint8_t* blocks, int c0, int c1) {
    const size_t k = size_t(l.at(r, 0));
    std::int16_t *value = l.value.data() + k, *unit = l.unit.data() + k, *all_ones = l.all_ones.data() + k;
    int open_cells = 0, c = c0;
    for (; c + 16 <= c1; c += 16) {
        const __m256i v = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + c)));
        const __m256i open = _mm256_cmpgt_epi16(_mm256_set1_epi16(kMaskedBlock), v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(value + c), _mm256_and_si256(open, v));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(unit + c), _mm256_and_si256(open, _mm256_set1_epi16(1)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(all_ones + c), open);
        open_cells += __builtin_popcount(unsigned(_mm256_movemask_epi8(open))) / 2;
    }
    l.unmasked += open_cells;
    return open_cells + set_cells_plain(l, r, blocks, c, c1);
}

const bool kHaveAvx2 = __builtin_cpu_supports("avx2");
#endif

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
    // Row by row, each in its left and right half, counting the quarters' open cells.
    const int hr = rows / 2, hc = cols / 2;
    g.quarter_unmasked = {};
    for (int r = 0; r < rows; ++r) {
        const std::uint8_t* row = blocks.data() + size_t(r) * size_t(cols);
        auto& left = g.quarter_unmasked[r < hr ? 0 : 2];
        auto& right = g.quarter_unmasked[r < hr ? 1 : 3];
#ifdef PAIRSCANX_GRID_X86
        if (kHaveAvx2) {
            left += set_cells_avx2(g.fine, r, row, 0, hc);
            right += set_cells_avx2(g.fine, r, row, hc, cols);
            continue;
        }
#endif
        left += set_cells_plain(g.fine, r, row, 0, hc);
        right += set_cells_plain(g.fine, r, row, hc, cols);
    }

    // Pooled cells a row of pools at a time: each column's open sum and count over the
    // pool's rows, then the pool's columns added up.
    const int pr = rows / pool_rows, pc = cols / pool_cols;
    make_level(g.coarse, pr, pc, coarse_pad);
    thread_local std::vector<int> column_sum, column_open;
    column_sum.resize(size_t(cols));
    column_open.resize(size_t(cols));
    for (int r = 0; r < pr; ++r) {
        std::fill(column_sum.begin(), column_sum.end(), 0);
        std::fill(column_open.begin(), column_open.end(), 0);
        for (int i = 0; i < pool_rows; ++i) {
            const std::uint8_t* row = blocks.data() + size_t(r * pool_rows + i) * size_t(cols);
#ifdef PAIRSCANX_GRID_X86
            if (kHaveAvx2) {
                add_columns_avx2(row, cols, column_sum.data(), column_open.data());
                continue;
            }
#endif
            add_columns_plain(row, 0, cols, column_sum.data(), column_open.data());
        }
        for (int c = 0; c < pc; ++c) {
            int sum = 0, n = 0;
            for (int j = 0; j < pool_cols; ++j) {
                sum += column_sum[size_t(c * pool_cols + j)];
                n += column_open[size_t(c * pool_cols + j)];
            }
            set(g.coarse, r, c, n > 0 ? pooled_value(sum, n) : 0, n > 0);
        }
    }
}

}  // namespace tavrin::pairscanx
