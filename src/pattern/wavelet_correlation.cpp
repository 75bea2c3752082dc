#include "pattern/wavelet_correlation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "pattern/grid_checks.h"
#include "shared/shared_state.h"

namespace tavrin {

namespace {

constexpr int n = kGridSize;
constexpr int kHalf = kGridSize / 2;

struct Window {
    int lo = 1, hi = 0;  // rows and columns lo..hi; empty when lo > hi
};

Window interior_window(int border_width) {
    const int b = std::max(0, border_width);
    return {b + 1, n - b};
}

// Rows and columns round(r·√2 + 1) .. round(256 − r·√2), halves to even.
Window summed_window(int r) {
    const double reach = r * std::sqrt(2.0);
    Window w{int(std::nearbyint(reach + 1.0)), int(std::nearbyint(n - reach))};
    w.lo = std::max(w.lo, 1);
    w.hi = std::min(w.hi, n);
    return w;
}

// Cells (as row-major offsets) that a radius-r slot adds to in summed mode: inside the
// window, far enough from a masked edge for the filter to fit, and not masked.
std::vector<int> summed_cells(int r, const Grid<float>& distance_map, const Grid<Integer>& mask) {
    const Window w = summed_window(r);
    const float reach = float(r * std::sqrt(2.0));
    std::vector<int> cells;
    for (int i = w.lo; i <= w.hi; ++i)
        for (int j = w.lo; j <= w.hi; ++j)
            if (distance_map(i, j) > reach && mask(i, j) != -1) cells.push_back((i - 1) * n + (j - 1));
    return cells;
}

// Sum of absolute steps between neighbours over the window: how rough the map is.
double variation(const Grid<float>& map, const Window& w) {
    double v = 0;
    for (int i = w.lo; i <= w.hi; ++i)
        for (int j = w.lo; j <= w.hi; ++j) {
            const double here = map(i, j);
            if (j > 1) v += std::fabs(here - double(map(i, j - 1)));
            if (i > 1) v += std::fabs(here - double(map(i - 1, j)));
        }
    return v;
}

// Adds sign·(slot − mean) on the cells.
void add_centred(Grid<float>& map, const Grid<float>& slot, const std::vector<int>& cells, double sign, double mean) {
    float* m = map.data();
    const float* s = slot.data();
    for (int c : cells) m[c] = float(double(m[c]) + sign * (double(s[c]) - mean));
}

// Mean of the slot over the cells; with no cells the slot adds nothing, and 0 serves.
double mean_over(const Grid<float>& slot, const std::vector<int>& cells) {
    if (cells.empty()) return 0;
    const float* s = slot.data();
    double sum = 0;
    for (int c : cells) sum += s[c];
    return sum / double(cells.size());
}

}  // namespace

void slot_response(FourierTransform& fft, const WaveletSlot& slot, const RealSpectrum& extract_spectrum,
                   Grid<float>& out) {
    ensure_full_grid(out, "slot response");
    std::complex<double>* p = fft.half_work();
    const std::complex<double>* w = slot.spectrum.data();
    const std::complex<double>* f = extract_spectrum.data();
    const size_t count = extract_spectrum.size();
    // conj(W)·F written out: std::complex's operator* takes a slow path for NaN checks.
    for (size_t k = 0; k < count; ++k) {
        const double wr = w[k].real(), wi = w[k].imag(), fr = f[k].real(), fi = f[k].imag();
        p[k] = {wr * fr + wi * fi, wr * fi - wi * fr};
    }
    const double* r = fft.run_inverse_real();

    const double scale = FourierTransform::kScale / (double(slot.radius) * double(slot.radius));
    float* o = out.data();
    for (int i0 = 0; i0 < n; ++i0) {
        const double* src = r + size_t((i0 + kHalf) % n) * n;
        float* dst = o + size_t(i0) * n;
        for (int j0 = 0; j0 < kHalf; ++j0) {
            dst[j0] = float(src[j0 + kHalf] * scale);
            dst[j0 + kHalf] = float(src[j0] * scale);
        }
    }
}

void rescale_response(Grid<float>& map) {
    float lo = 1e20f, hi = -1e20f;
    for (float v : map) {
        if (v > hi) hi = v;
        if (v < lo) lo = v;
    }
    // A flat response (or one flat but for rounding noise) carries no pattern.
    if (!(double(hi) - double(lo) > 1e-6 * std::max(std::fabs(double(hi)), std::fabs(double(lo))))) {
        map.fill(0.0f);
        return;
    }
    const double span = double(hi) - double(lo);  // divided first: the maximum lands exactly on 254
    for (float& v : map) v = float((double(v) - double(lo)) / span * 254.0);
}

ResponseStats response_statistics(const Grid<float>& map) {
    double count = 0, sum = 0, sum_sq = 0;
    for (float v : map) {
        if (v == 254.0f) continue;
        count += 1;
        sum += v;
        sum_sq += double(v) * double(v);
    }
    ResponseStats s;
    if (count > 0) s.mean = sum / count;
    if (count > 1) s.sd = std::sqrt(std::max(0.0, (sum_sq - sum * sum / count) / (count - 1)));
    return s;
}

CorrelationResult correlate_with_wavelets(FourierTransform& fft, const WaveletBank& bank,
                                          const RealSpectrum& extract_spectrum, const Grid<float>& distance_map,
                                          const Grid<Integer>& mask, const CorrelationOptions& options,
                                          Grid<float>& response_map) {
    require_full_grid(distance_map, "distance map");
    require_full_grid(mask, "extract mask");
    if (bank.empty()) throw FilterBankError("The wavelet filter bank holds no filters; it was never built for this aspect.");
    ensure_full_grid(response_map, "response map");

    const Window interior = interior_window(options.border_width);
    response_map.fill(0.0f);
    const float start = options.sum_correl ? 0.0f : (options.black ? 1.0f : -1.0f);
    for (int i = interior.lo; i <= interior.hi; ++i)
        for (int j = interior.lo; j <= interior.hi; ++j) response_map(i, j) = start;

    CorrelationResult result;
    Grid<float> slot(n, n);
    double previous_variation = 0;
    const std::span<const WaveletSlot> walk = bank.entries();
    for (size_t k = 0; k < walk.size();) {
        // One radius: its slots follow each other in the bank.
        const int r = walk[k].radius;
        ++result.radii_walked;
        std::vector<int> cells;
        if (options.sum_correl) cells = summed_cells(r, distance_map, mask);
        double last_mean = 0;
        for (; k < walk.size() && walk[k].radius == r; ++k) {
            slot_response(fft, walk[k], extract_spectrum, slot);
            ++result.slots_walked;
            if (options.sum_correl) {
                last_mean = mean_over(slot, cells);
                add_centred(response_map, slot, cells, +1.0, last_mean);
            } else {
                // Dark features: keep the lowest response; light ones: the highest.
                for (int i = interior.lo; i <= interior.hi; ++i) {
                    float* m = &response_map(i, interior.lo);
                    const float* s = &slot(i, interior.lo);
                    const int len = interior.hi - interior.lo + 1;
                    if (options.black)
                        for (int c = 0; c < len; ++c) m[c] = s[c] < m[c] ? s[c] : m[c];
                    else
                        for (int c = 0; c < len; ++c) m[c] = s[c] > m[c] ? s[c] : m[c];
                }
            }
        }
        if (!options.sum_correl) continue;
        // Stop once a radius makes the map smoother than the one before: its last slot is
        // taken back and no further radius follows. The first radius is always kept.
        const double v = variation(response_map, summed_window(r));
        if (v < previous_variation) {
            add_centred(response_map, slot, cells, -1.0, last_mean);
            result.stopped_early = true;
            break;
        }
        previous_variation = v;
    }

    rescale_response(response_map);
    result.stats = response_statistics(response_map);
    return result;
}

CorrelationResult correlate_with_wavelets(SharedState& state, FourierTransform& fft, const WaveletBank& bank,
                                          const RealSpectrum& extract_spectrum) {
    CorrelationOptions options;
    options.sum_correl = state.settings.sum_correl;
    options.black = state.settings.pattern.contains(QStringLiteral("black"), Qt::CaseSensitive);
    options.border_width = state.border_width;
    CorrelationResult r = correlate_with_wavelets(fft, bank, extract_spectrum, state.distance_map, state.extract.mask,
                                                  options, state.response_map);
    state.response_mean = r.stats.mean;
    state.response_sd = r.stats.sd;
    return r;
}

}  // namespace tavrin
