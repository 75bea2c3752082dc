#include "pattern/fourier_transform.h"

#include <fftw3.h>
#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace tavrin {

namespace {
fftw_plan as_plan(void* p) { return static_cast<fftw_plan>(p); }

template <class T>
T* alloc_checked(size_t n) {
    void* p = fftw_malloc(sizeof(T) * n);
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
}
}  // namespace

FourierTransform::FourierTransform() {
    constexpr int n = kSize;
    constexpr size_t half = size_t(n) * RealSpectrum::kHalfCols;
    // Both halves of the split arrays in one block: FFTW keys its plans (and the kept
    // wisdom) by the distance between the real and the imaginary array, and two
    // separate blocks lie a different distance apart at each start, so the kept plans
    // would not be found and the transforms measured again.
    split_re_ = alloc_checked<double>(2 * size_t(kCells));
    split_im_ = split_re_ + kCells;
    real_ = alloc_checked<double>(kCells);
    half_ = alloc_checked<std::complex<double>>(half);

    // Measured once: the plans then serve every transform of the program's life.
    const unsigned flags = FFTW_MEASURE;
    fftw_iodim dims[2] = {{n, n, n}, {n, 1, 1}};
    plan_split_ = fftw_plan_guru_split_dft(2, dims, 0, nullptr, split_re_, split_im_, split_re_, split_im_, flags);
    plan_r2c_ = fftw_plan_dft_r2c_2d(n, n, real_, reinterpret_cast<fftw_complex*>(half_), flags);
    plan_c2r_ = fftw_plan_dft_c2r_2d(n, n, reinterpret_cast<fftw_complex*>(half_), real_, flags);
    if (!plan_split_ || !plan_r2c_ || !plan_c2r_) {
        release();
        throw std::runtime_error("The Fourier transform library could not plan the 256 by 256 transforms.");
    }
}

FourierTransform::~FourierTransform() { release(); }

void FourierTransform::release() {
    if (plan_split_) fftw_destroy_plan(as_plan(plan_split_));
    if (plan_r2c_) fftw_destroy_plan(as_plan(plan_r2c_));
    if (plan_c2r_) fftw_destroy_plan(as_plan(plan_c2r_));
    plan_split_ = plan_r2c_ = plan_c2r_ = nullptr;
    fftw_free(split_re_);  // split_im_ lies in the same block
    fftw_free(real_);
    fftw_free(half_);
    split_re_ = split_im_ = real_ = nullptr;
    half_ = nullptr;
}

void FourierTransform::forward(Spectrum& s) {
    std::memcpy(split_re_, s.re.data(), sizeof(double) * kCells);
    std::memcpy(split_im_, s.im.data(), sizeof(double) * kCells);
    fftw_execute(as_plan(plan_split_));  // FFTW's sign is -1 in the exponent, as wanted
    double* re = s.re.data();
    double* im = s.im.data();
    for (int k = 0; k < kCells; ++k) {
        re[k] = split_re_[k] * kScale;
        im[k] = split_im_[k] * kScale;
    }
}

void FourierTransform::conjugate(Spectrum& s) {
    for (double& v : s.im) v = -v;
}

void FourierTransform::inverse(Spectrum& s) {
    conjugate(s);
    forward(s);
    conjugate(s);
}

void FourierTransform::forward_real_buffer(RealSpectrum& out) {
    fftw_execute(as_plan(plan_r2c_));
    const size_t n = out.size();
    std::complex<double>* dst = out.data();
    for (size_t k = 0; k < n; ++k) dst[k] = half_[k] * kScale;
}

void FourierTransform::forward_real(const Grid<double>& g, RealSpectrum& out) {
    std::memcpy(real_, g.data(), sizeof(double) * kCells);
    forward_real_buffer(out);
}

void FourierTransform::forward_real(const Grid<float>& g, RealSpectrum& out) {
    std::copy(g.begin(), g.end(), real_);
    forward_real_buffer(out);
}

const double* FourierTransform::run_inverse_real() {
    fftw_execute(as_plan(plan_c2r_));
    return real_;
}

void FourierTransform::inverse_real(const RealSpectrum& s, Grid<double>& out) {
    std::memcpy(static_cast<void*>(half_), s.data(), sizeof(std::complex<double>) * s.size());
    const double* r = run_inverse_real();
    double* dst = out.data();
    for (int k = 0; k < kCells; ++k) dst[k] = r[k] * kScale;
}

}  // namespace tavrin
