#pragma once
// Detrending of the working extract: masked cells are filled from their smooth
// surroundings, the slow changes of brightness are divided out, and the result is
// rescaled to 1..254.
#include "pattern/fourier_transform.h"
#include "shared/grid.h"
#include "shared/numeric_types.h"

namespace tavrin {

inline constexpr int kFillPasses = 5;
inline constexpr int kMaxBlend = 10;

struct DetrendResult {
    // Tenths of the low-pass trend blended into the divisor (0 = divided by the mean
    // only, 10 = divided by the low-pass itself); -1 when the low-pass mean was not
    // positive and nothing was divided (the grid was only rescaled).
    int blend = 0;
    double low_pass_mean = 0;   // m, the mean returned by the last fill pass
    Grid<float> filtered_map;   // the low-pass of the last fill pass
};

// Rewrites fft_input in place. mask: any non-zero cell counts as masked. A grid whose
// cells all end up equal becomes 1 everywhere.
DetrendResult detrend_extract(FourierTransform& fft, Grid<double>& fft_input, const Grid<Integer>& mask);

// v -> (v - min) * 253 / (max - min) + 1 over the whole grid; a flat grid (or one
// flat to within 1e-9 of its size, mere rounding noise) becomes 1.
void rescale_to_1_254(Grid<double>& g);

}  // namespace tavrin
