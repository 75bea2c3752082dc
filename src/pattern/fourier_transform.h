#pragma once
// Two-dimensional discrete Fourier transforms of 256 by 256 grids on FFTW 3.
//
// forward: Z(k1, k2) = (1/256) * sum z(j1, j2) * exp(-2*pi*i*(j1*k1 + j2*k2)/256),
// the factor 1/256 (1/sqrt of the cell count) on every call, so forward followed by
// inverse gives the input back. The real paths compute the same transforms for real
// grids, keeping half of the Hermitian spectrum, at about half the cost.
//
// The plans are made once, when the object is built, and reused; build one object and
// keep it for the life of the program (FFTW's planner is not thread-safe, and this
// program plans on its one thread). Not copyable.
#include <complex>
#include "pattern/spectrum.h"
#include "shared/grid.h"

namespace tavrin {

class FourierTransform {
public:
    static constexpr int kSize = kGridSize;
    static constexpr int kCells = kSize * kSize;
    static constexpr double kScale = 1.0 / kSize;

    FourierTransform();
    ~FourierTransform();
    FourierTransform(const FourierTransform&) = delete;
    FourierTransform& operator=(const FourierTransform&) = delete;

    // Complex transform in place.
    void forward(Spectrum& s);
    // Inverse in place: conjugate, forward, conjugate.
    void inverse(Spectrum& s);
    // Negates every imaginary part (the complex conjugate).
    static void conjugate(Spectrum& s);

    // Forward transform of a real grid.
    void forward_real(const Grid<double>& g, RealSpectrum& out);
    void forward_real(const Grid<float>& g, RealSpectrum& out);
    // Inverse of a Hermitian spectrum: the real grid, scaled by 1/256.
    void inverse_real(const RealSpectrum& s, Grid<double>& out);

    // Low-level inverse for loops that build their spectrum in place: fill
    // half_work() (256 rows of 129 elements), then run_inverse_real() returns the 65,536
    // real values, row-major and NOT yet scaled by 1/256, valid until the next call.
    // half_work() is destroyed by the run.
    std::complex<double>* half_work() { return half_; }
    const double* run_inverse_real();

private:
    void forward_real_buffer(RealSpectrum& out);
    void release();

    double* split_re_ = nullptr;
    double* split_im_ = nullptr;
    double* real_ = nullptr;
    std::complex<double>* half_ = nullptr;
    void* plan_split_ = nullptr;  // fftw_plan, kept opaque to spare users the header
    void* plan_r2c_ = nullptr;
    void* plan_c2r_ = nullptr;
};

}  // namespace tavrin
