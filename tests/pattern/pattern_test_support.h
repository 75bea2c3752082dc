#pragma once
// Helpers for the pattern numerics tests: one transform object for the whole test
// program (planning is the slow part) and a few test grids.
#include <cmath>
#include <random>
#include "pattern/fourier_transform.h"
#include "shared/grid.h"

namespace tavrin::testing {

inline FourierTransform& test_fft() {
    static FourierTransform fft;
    return fft;
}

inline Grid<double> random_grid(unsigned seed, double lo = 1.0, double hi = 254.0) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> d(lo, hi);
    Grid<double> g(kGridSize, kGridSize);
    for (double& v : g) v = d(gen);
    return g;
}

// Cyclic cell index 1..256.
inline int wrap(int i) { return ((i - 1) % kGridSize + kGridSize) % kGridSize + 1; }

}  // namespace tavrin::testing
