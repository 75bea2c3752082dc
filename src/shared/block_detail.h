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
#include <vector>

namespace tavrin {

inline constexpr double kDetailSigma = 3.0;  // blocks
inline constexpr double kDetailClip = 2.0;   // standard deviations
inline constexpr double kFlatDetail = 1e-3;  // a smaller deviation is rounding: flat

// `values` and `open` hold rows x cols cells row after row; `out` gets the detail of
// the open cells and 0 for the others. Returns the standard deviation of the detail
// before the clip (0: nothing open, or flat, and then every detail is 0).
inline double block_detail(const float* values, const unsigned char* open, int rows, int cols, float* out) {
    constexpr int kRadius = 9;  // three sigma
    std::array<float, 2 * kRadius + 1> kernel{};
    for (int i = -kRadius; i <= kRadius; ++i)
        kernel[size_t(i + kRadius)] = float(std::exp(-0.5 * i * i / (kDetailSigma * kDetailSigma)));
    const size_t n = size_t(rows) * size_t(cols);
    std::vector<float> sum(n), weight(n), tmp_sum(n), tmp_weight(n);
    // Along the rows, then down the columns: weighted sums of the open values and of
    // the open cells, so the local mean counts open cells only.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            float s = 0, w = 0;
            for (int k = std::max(-kRadius, -c); k <= std::min(kRadius, cols - 1 - c); ++k) {
                const size_t at = size_t(r) * size_t(cols) + size_t(c + k);
                const float g = open[at] ? kernel[size_t(k + kRadius)] : 0.0f;
                s += g * values[at];
                w += g;
            }
            tmp_sum[size_t(r) * size_t(cols) + size_t(c)] = s;
            tmp_weight[size_t(r) * size_t(cols) + size_t(c)] = w;
        }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            float s = 0, w = 0;
            for (int k = std::max(-kRadius, -r); k <= std::min(kRadius, rows - 1 - r); ++k) {
                const size_t at = size_t(r + k) * size_t(cols) + size_t(c);
                s += kernel[size_t(k + kRadius)] * tmp_sum[at];
                w += kernel[size_t(k + kRadius)] * tmp_weight[at];
            }
            sum[size_t(r) * size_t(cols) + size_t(c)] = s;
            weight[size_t(r) * size_t(cols) + size_t(c)] = w;
        }
    double ss = 0;
    int count = 0;
    for (size_t k = 0; k < n; ++k) {
        // An open cell has at least its own weight, so the mean is always defined.
        out[k] = open[k] ? values[k] - sum[k] / weight[k] : 0.0f;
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

}  // namespace tavrin
