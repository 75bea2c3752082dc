#pragma once
// Spectra of 256 by 256 grids in the layout every pattern routine shares: element
// (i, j), indexed from 1, holds the frequency pair (i-1, j-1) of the grid's own first
// and second index, so the zero frequency sits at (1, 1) and low frequencies near all
// four corners.
#include <complex>
#include <vector>
#include "shared/grid.h"
#include "shared/zeroed_allocator.h"

namespace tavrin {

// Full complex spectrum (or complex grid), real and imaginary parts apart.
struct Spectrum {
    Grid<double> re{kGridSize, kGridSize};
    Grid<double> im{kGridSize, kGridSize};
};

// Spectrum of a real grid. It is Hermitian (element of -k is the conjugate of the
// element of k), so only the columns of frequency 0..128 are kept; at() answers every
// element of the full layout.
class RealSpectrum {
public:
    static constexpr int kHalfCols = kGridSize / 2 + 1;

    RealSpectrum() : cells_(size_t(kGridSize) * kHalfCols) {}  // zeros, not written until used

    // Element (i, j) of the full layout, 1 <= i, j <= 256.
    std::complex<double> at(int i, int j) const {
        if (j - 1 < kHalfCols) return cells_[size_t(i - 1) * kHalfCols + size_t(j - 1)];
        const int mi = (kGridSize - (i - 1)) % kGridSize;  // row of frequency -(i-1)
        const int mj = kGridSize - (j - 1);                // column of frequency -(j-1)
        return std::conj(cells_[size_t(mi) * kHalfCols + size_t(mj)]);
    }

    // Row-major kept half: row k1 (0..255), column k2 (0..128).
    std::complex<double>* data() { return cells_.data(); }
    const std::complex<double>* data() const { return cells_.data(); }
    size_t size() const { return cells_.size(); }

private:
    std::vector<std::complex<double>, ZeroedAllocator<std::complex<double>>> cells_;
};

}  // namespace tavrin
