#pragma once
// Fourier spectra of 64 by 64 block-mean images (FFTW, single precision), and what the
// block-shift search reads from them.
//
// Block means are held column after column, (a-1) + 64*(b-1), which is the row-major
// layout of a 64 by 64 array indexed [column][row]: the transforms take them as they
// are, and the halved dimension of a spectrum is the row frequency.
#include <cstdint>
#include <fftw3.h>

#include "outside/dotvane/fiducial_layout.h"

namespace tavrin::fiducial {

inline constexpr int kSpectrumRows = kBlockSide / 2 + 1;  // complex rows of a real transform
inline constexpr int kSpectrumBins = kBlockSide * kSpectrumRows;

// Rows of NearCorrelation's product and of padded spectra: 33 complex values padded to
// 36, kept 32-byte aligned (the padding columns hold zeros and let the vector code, and
// FFTW's AVX codelets, take four columns at a time).
inline constexpr int kNearPitch = 36;
inline constexpr int kPaddedBins = kBlockSide * kNearPitch;

// Every single-precision plan of the comparators, made together once on first use: the
// planner runs inside that one initialisation only, so it never runs on two threads at
// once. A plan may be executed on any thread, on arrays from fftwf_malloc aligned as
// those it was made on. All are planned by estimate: a measured plan is chosen by
// timing, so another run (or a busy machine) may pick another algorithm with other
// rounding, and the same pair would score differently from run to run.
struct SpectrumPlans {
    fftwf_plan forward = nullptr;         // 64 by 64 real -> half spectrum
    fftwf_plan columns_forward = nullptr; // 64 columns of 64 real -> 64 half spectra (33), kSpectrumRows apart
    fftwf_plan across_forward = nullptr;  // in place, rows kNearPitch apart: each bin across the columns
    fftwf_plan across_inverse = nullptr;  // NearCorrelation: the same backward, rows kNearPitch apart
    fftwf_plan row_inverse = nullptr;     // NearCorrelation: one row, half spectrum -> 64 values
    SpectrumPlans();
    ~SpectrumPlans();
    SpectrumPlans(const SpectrumPlans&) = delete;
    SpectrumPlans& operator=(const SpectrumPlans&) = delete;
};
const SpectrumPlans& spectrum_plans();

// An array from fftwf_malloc (aligned as the plans expect), freed with it.
template <class T>
class FftwArray {
public:
    explicit FftwArray(int n);
    ~FftwArray() { fftwf_free(p_); }
    FftwArray(const FftwArray&) = delete;
    FftwArray& operator=(const FftwArray&) = delete;
    T* get() const { return p_; }

private:
    T* p_;
};
extern template class FftwArray<float>;
extern template class FftwArray<fftwf_complex>;

// The cross-correlation c(s) = sum over p of a(p) b(p + s) of two images from their
// spectra, for the column shifts within `reach` blocks (0..31) only: the inverse
// transforms down the columns are made in full, those along the rows only for the
// column shifts wanted (a fifth of them at the usual reach). Holds its scratch; one
// per thread.
class NearCorrelation {
public:
    NearCorrelation();
    // Column shift sj (-reach..reach) is row sj + reach of the result, row shift si
    // its entry si mod 64; unnormalised like the full inverse. Valid until the next run.
    // A's rows are `a_pitch` complex values apart (kSpectrumRows, or kNearPitch for
    // padded spectra), B's kSpectrumRows.
    const float* run(const fftwf_complex* fa, const fftwf_complex* fb, int reach, int a_pitch = kSpectrumRows);

private:
    FftwArray<fftwf_complex> product_;
    FftwArray<float> out_;
};

// Mean-free copy of block means, masked blocks (255) at zero. Returns the sum of
// squares: 0 when no block is open or the open blocks are flat.
double mean_free_blocks(const Long* means, float* out);

// Dominant direction and mean frequency of a spectrum, from the doubled-angle mean of
// its frequency vectors (row + i*column frequency) weighted by their power. The lowest
// frequencies (trend, mask outlines) are left out.
struct Direction {
    double angle = 0;      // of the frequency vector, radians, modulo pi
    double frequency = 0;  // root mean square length of the frequency vector
    double coherence = 0;  // 0 (no direction) .. 1 (a single direction)
};
Direction spectral_direction(const fftwf_complex* spectrum);

// The spectrum of one extract's block means, with what is read from it.
struct BlockSpectrum {
    const fftwf_complex* spectrum = nullptr;  // kSpectrumBins
    double sum_squares = 0;                    // of the mean-free blocks; 0: nothing to compare
    Direction direction;
    std::uint64_t serial = 0;  // counts the spectra this thread made: what is made from one stays current while it holds
};

// The spectrum of the block means at `means`. A batch compares every extract with a
// couple of hundred others, so this thread keeps the spectra of the last few hundred
// extracts it saw, found again by address and checked against a copy of the means (an
// extract changed in place is transformed afresh). The spectrum stays valid through the
// next call on this thread (A's while B's is fetched), not longer.
BlockSpectrum block_spectrum(const Long* means);

}  // namespace tavrin::fiducial
