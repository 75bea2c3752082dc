#include "pattern/detrend.h"

#include <algorithm>
#include <cmath>
#include "pattern/fourier_filter.h"
#include "pattern/grid_checks.h"

namespace tavrin {

namespace {

struct BlendPass {
    double spread;       // sum q^2 - (sum q)^2 / N of q = value / divisor
    double lowest;       // lowest divisor
};

BlendPass blend_pass(const Grid<double>& g, const Grid<float>& low, double m, int k) {
    const double w = double(k) / 10.0;
    const double* v = g.data();
    const float* f = low.data();
    double s = 0, ss = 0, lowest = HUGE_VAL;
    for (size_t c = 0; c < g.size(); ++c) {
        const double d = m + (double(f[c]) - m) * w;
        lowest = std::min(lowest, d);
        const double q = v[c] / d;
        s += q;
        ss += q * q;
    }
    return {ss - s * s / double(g.size()), lowest};
}

}  // namespace

void rescale_to_1_254(Grid<double>& g) {
    if (g.empty()) return;
    const auto [lo_it, hi_it] = std::minmax_element(g.begin(), g.end());
    const double lo = *lo_it, hi = *hi_it;
    // Flat, or differing only by rounding noise that the stretch would blow up: the
    // bottom of the range.
    if (!(hi - lo > 1e-9 * std::max(std::fabs(hi), std::fabs(lo)))) {
        g.fill(1.0);
        return;
    }
    const double span = hi - lo;  // divided first, so the extremes land exactly on 1 and 254
    for (double& v : g) v = (v - lo) / span * 253.0 + 1.0;
}

DetrendResult detrend_extract(FourierTransform& fft, Grid<double>& fft_input, const Grid<Integer>& mask) {
    require_full_grid(fft_input, "fft_input");
    require_full_grid(mask, "extract mask");

    DetrendResult result;
    result.filtered_map = Grid<float>(kGridSize, kGridSize);
    RealSpectrum work;

    const bool any_masked = std::any_of(mask.begin(), mask.end(), [](Integer m) { return m != 0; });
    double m = 0;
    // Without masked cells every pass would filter the same grid: one is enough.
    const int passes = any_masked ? kFillPasses : 1;
    for (int pass = 0; pass < passes; ++pass) {
        m = fourier_filter(fft, fft_input, result.filtered_map, work);
        const Integer* mk = mask.data();
        const float* low = result.filtered_map.data();
        double* v = fft_input.data();
        for (size_t c = 0; c < fft_input.size(); ++c)
            if (mk[c] != 0) v[c] = low[c];
    }
    result.low_pass_mean = m;

    if (!(m > 0) || !std::isfinite(m)) {
        // A mean of zero (a black or empty extract) leaves no trend to divide by.
        result.blend = -1;
        rescale_to_1_254(fft_input);
        return result;
    }

    // Blend the low-pass into the divisor step by step while that lowers the spread
    // of the ratio and keeps every divisor at least a tenth of the mean. Blend 0
    // divides by the constant m and is always accepted; with m > 0 every accepted
    // divisor is therefore positive.
    int blend = kMaxBlend;
    double previous = blend_pass(fft_input, result.filtered_map, m, 0).spread;
    for (int k = 1; k <= kMaxBlend; ++k) {
        const BlendPass p = blend_pass(fft_input, result.filtered_map, m, k);
        if (p.lowest < m / 10.0 || p.spread > previous) {
            blend = k - 1;
            break;
        }
        previous = p.spread;
    }
    result.blend = blend;

    const double w = double(blend) / 10.0;
    const float* low = result.filtered_map.data();
    double* v = fft_input.data();
    for (size_t c = 0; c < fft_input.size(); ++c) v[c] /= m + (double(low[c]) - m) * w;

    rescale_to_1_254(fft_input);
    return result;
}

}  // namespace tavrin
