#pragma once
// Forward transform of the working extract and the low-pass filter that detrending
// uses.
#include "pattern/fourier_transform.h"
#include "pattern/spectrum.h"
#include "shared/grid.h"

namespace tavrin {

// The cut-off of the low-pass filter: elements whose frequency has an L1 length of at
// least this are dropped (the 25 elements of L1 length 0..3 are kept).
inline constexpr int kLowPassCutoff = 4;

// Transforms fft_input into extract_spectrum.
void fft_extract(FourierTransform& fft, const Grid<double>& fft_input, RealSpectrum& extract_spectrum);

// Keeps the spectrum elements whose frequency (u, v), each folded to 0..128, has
// u + v < cutoff, plus the zero frequency; everything else becomes 0. In place.
void keep_low_frequencies(RealSpectrum& s, int cutoff = kLowPassCutoff);

// Transforms fft_input afresh, keeps its low frequencies, transforms back into map and
// returns the mean of map. `work` is scratch space the caller keeps to avoid an
// allocation per call. Because the zero frequency is kept and the transforms are
// exact inverses, map is in the units of fft_input and its mean is fft_input's mean.
double fourier_filter(FourierTransform& fft, const Grid<double>& fft_input, Grid<float>& map,
                      RealSpectrum& work, int cutoff = kLowPassCutoff);

}  // namespace tavrin
