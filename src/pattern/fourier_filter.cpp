/*
 * Transforms the working extract and low-pass filters it. The filter zeroes the half spectrum
 * outside a diamond of low frequencies, inverts it and scales the result.
 */
#include "pattern/fourier_filter.h"

#include <algorithm>
#include "pattern/grid_checks.h"

namespace tavrin {

void fft_extract(FourierTransform& fft, const Grid<double>& fft_input, RealSpectrum& extract_spectrum) {
    require_full_grid(fft_input, "fft_input");
    fft.forward_real(fft_input, extract_spectrum);
}

void keep_low_frequencies(RealSpectrum& s, int cutoff) {
    constexpr int n = kGridSize;
    constexpr int hc = RealSpectrum::kHalfCols;
    // Saved first because the loop zeroes the zero frequency when cutoff is 0, since 0 + 0 >= 0.
    const std::complex<double> zero_frequency = s.data()[0];
    std::complex<double>* d = s.data();
    for (int k1 = 0; k1 < n; ++k1) {
        // The row index is folded, for example k1 = 255 gives u = 1, so with cutoff 4 the element
        // (255, 2) has 1 + 2 = 3 and is kept.
        const int u = std::min(k1, n - k1);
        for (int k2 = 0; k2 < hc; ++k2) {
            // Columns 0..128 are their own folded frequency.
            if (u + k2 >= cutoff) d[size_t(k1) * hc + size_t(k2)] = 0.0;
        }
    }
    d[0] = zero_frequency;  // kept even for a cut-off of 0
}

double fourier_filter(FourierTransform& fft, const Grid<double>& fft_input, Grid<float>& map, RealSpectrum& work,
                      int cutoff) {
    require_full_grid(fft_input, "fft_input");
    ensure_full_grid(map, "filtered map");
    fft.forward_real(fft_input, work);
    keep_low_frequencies(work, cutoff);

    // The filtered spectrum is copied because the inverse run destroys its input, which leaves
    // `work` intact.
    std::copy(work.data(), work.data() + work.size(), fft.half_work());
    const double* r = fft.run_inverse_real();
    float* out = map.data();
    double sum = 0;
    for (int k = 0; k < FourierTransform::kCells; ++k) {
        // run_inverse_real returns unscaled values, so each is multiplied by 1/256 here.
        out[k] = float(r[k] * FourierTransform::kScale);
        sum += out[k];
    }
    return sum / FourierTransform::kCells;
}

}  // namespace tavrin
