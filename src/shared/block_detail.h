#pragma once
// The detail of a block image: each open block less the mean of the open blocks
// around it (a Gaussian of kDetailSigma blocks, masked blocks left out of the mean),
// held to kDetailClip standard deviations of the detail.
//
// In field photographs the block means of two animals correlate mostly through what
// they share: light falling across the flank, shade under the belly, the broad band
// of a periodic stripe pattern. The detail keeps the stripes' own course and spacing;
// the clip keeps a highlight, a leaf or a tuft of fur from deciding a correlation.
// Plain C++, used by the comparators on both sides of a file.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>
#include "shared/block_detail_lanes8.h"

namespace tavrin {

inline constexpr double kDetailSigma = 3.0;  // blocks
inline constexpr double kDetailClip = 2.0;   // standard deviations
inline constexpr double kFlatDetail = 1e-3;  // a smaller deviation is rounding: flat

namespace lanes {
// Four floats in one register (GCC and Clang vector extension); each lane is plain
// single-precision arithmetic.
using F4 = float __attribute__((vector_size(16)));

inline F4 load4(const float* p) {
    F4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
}  // namespace lanes

// block_detail on four lanes, for any processor.
inline double block_detail_lanes4(const float* values, const unsigned char* open, int rows, int cols, float* out) {
    using lanes::F4;
    using lanes::load4;
    constexpr int kRadius = 9;  // three sigma
    std::array<float, 2 * kRadius + 1> kernel{};
    for (int i = -kRadius; i <= kRadius; ++i)
        kernel[size_t(i + kRadius)] = float(std::exp(-0.5 * i * i / (kDetailSigma * kDetailSigma)));
    const size_t n = size_t(rows) * size_t(cols);
    // Along the rows, then down the columns: weighted sums of the open values and of
    // the open cells, so the local mean counts open cells only. Each sum adds its terms
    // in the same order as a plain loop over the neighbours would (a term outside the
    // image or on a masked cell adds an exact zero), so whole rows can be summed four
    // cells at a time and still give the same bits. Rows are kept `stride` apart, a
    // multiple of four.
    const size_t stride = (size_t(cols) + 3) / 4 * 4;
    const size_t quads = stride / 4;
    // Scratch kept per thread: fresh pages for every call cost more than the sums.
    thread_local std::vector<F4> tmp_sum, tmp_weight, sum, weight;
    thread_local std::vector<float> padded_value, padded_open;
    for (std::vector<F4>* grid : {&tmp_sum, &tmp_weight, &sum, &weight}) grid->resize(size_t(rows) * quads);
    padded_value.assign(stride + 2 * kRadius, 0.0f);
    padded_open.assign(stride + 2 * kRadius, 0.0f);
    for (int r = 0; r < rows; ++r) {
        const size_t row = size_t(r) * size_t(cols);
        for (int c = 0; c < cols; ++c) {
            const bool is_open = open[row + size_t(c)] != 0;
            padded_value[size_t(c) + kRadius] = is_open ? values[row + size_t(c)] : 0.0f;
            padded_open[size_t(c) + kRadius] = is_open ? 1.0f : 0.0f;
        }
        for (size_t q = 0; q < quads; ++q) {
            F4 s{}, w{};
            for (int k = 0; k <= 2 * kRadius; ++k) {
                const float g = kernel[size_t(k)];
                s += g * load4(padded_value.data() + k + 4 * q);
                w += g * load4(padded_open.data() + k + 4 * q);
            }
            tmp_sum[size_t(r) * quads + q] = s;
            tmp_weight[size_t(r) * quads + q] = w;
        }
    }
    for (int r = 0; r < rows; ++r) {
        const int k0 = std::max(-kRadius, -r), k1 = std::min(kRadius, rows - 1 - r);
        for (size_t q = 0; q < quads; ++q) {
            F4 s{}, w{};
            for (int k = k0; k <= k1; ++k) {
                const float g = kernel[size_t(k + kRadius)];
                s += g * tmp_sum[size_t(r + k) * quads + q];
                w += g * tmp_weight[size_t(r + k) * quads + q];
            }
            sum[size_t(r) * quads + q] = s;
            weight[size_t(r) * quads + q] = w;
        }
    }
    double ss = 0;
    int count = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const size_t k = size_t(r) * size_t(cols) + size_t(c);
            const size_t q = size_t(r) * quads + size_t(c) / 4;
            // An open cell has at least its own weight, so the mean is always defined.
            out[k] = open[k] ? values[k] - sum[q][c % 4] / weight[q][c % 4] : 0.0f;
            ss += double(out[k]) * out[k];
            count += open[k] ? 1 : 0;
        }
    if (count == 0) return 0;
    double sd = std::sqrt(ss / count);
    if (sd < kFlatDetail) sd = 0;  // float rounding of a flat image
    const float limit = float(kDetailClip * sd);
    for (size_t k = 0; k < n; ++k) out[k] = std::clamp(out[k], -limit, limit);
    return sd;
}

// `values` and `open` hold rows x cols cells row after row; `out` gets the detail of
// the open cells and 0 for the others. Returns the standard deviation of the detail
// before the clip (0: nothing open, or flat, and then every detail is 0). Eight lanes
// where the processor has them, four otherwise: the same bits either way.
inline double block_detail(const float* values, const unsigned char* open, int rows, int cols, float* out) {
#ifdef TAVRIN_DETAIL_LANES8
    if (have_detail_lanes8())
        return block_detail_lanes8(values, open, rows, cols, out, kDetailSigma, kDetailClip, kFlatDetail);
#endif
    return block_detail_lanes4(values, open, rows, cols, out);
}

}  // namespace tavrin
