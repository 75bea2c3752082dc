#pragma once
// The wavelet filter bank: the spectra of up to 48 filters, built once per aspect and
// kept so that each extract costs one inverse transform per filter.
//
// Stripe banks hold one oriented filter per (radius, angle) pair, radii outer; dot
// banks one centre-surround filter per radius. The bank records the radius (and angle)
// of every slot, and the correlation walks exactly these slots, so it never reads a
// slot that this build did not fill.
#include <span>
#include <stdexcept>
#include <string>
#include <vector>
#include "pattern/fourier_transform.h"
#include "pattern/spectrum.h"
#include "shared/grid.h"
#include "shared/numeric_types.h"

namespace tavrin {

inline constexpr int kMaxWaveletSlots = 48;

// Settings that cannot give a filter bank (too many filters, no filter at all, a zero
// step over a range, a radius or width that is not positive). The message is meant for
// the operator.
class FilterBankError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The values of "for v = from to to step step", counting in the step's direction and
// including `to`. A zero step gives the single value `from` when from = to and is an
// error otherwise (it would never end). At most `limit` values are produced; the
// result then holds limit + 1 values so that callers can tell an overflow.
std::vector<int> counted_walk(int from, int to, int step, const char* what, int limit = kMaxWaveletSlots);

struct WaveletSlot {
    int radius = 0;
    bool has_angle = false;  // false for the angle-free dot filters
    int theta_deg = 0;
    RealSpectrum spectrum;
};

class WaveletBank {
public:
    bool empty() const { return count_ == 0; }
    int size() const { return count_; }
    const WaveletSlot& slot(int k) const { return entries()[size_t(k - 1)]; }  // k from 1
    std::span<const WaveletSlot> entries() const { return {slots_.data(), size_t(count_)}; }

    // Empties the bank; the storage of its slots is kept for the next build (fresh
    // slot storage costs more in first-touch page faults than in transforms).
    void clear() { count_ = 0; }
    // Transforms one filter kernel into the next slot, whose storage is made the first
    // time a build reaches it: a program that never extracts never pays for the bank.
    // Throws FilterBankError when the bank already holds 48 slots.
    void add(FourierTransform& fft, const Grid<float>& kernel, int radius, bool has_angle, int theta_deg);

private:
    std::vector<WaveletSlot> slots_;
    int count_ = 0;
};

// Filter kernels on the 256 by 256 grid, centred between cells 128 and 129:
// x = j - 128.5, y = i - 128.5.
Grid<float> stripe_kernel(int r, int theta_deg, double sigmax_ratio, double sigmay);
Grid<float> dot_kernel(int r);

// Rebuild the bank; on any FilterBankError the bank is left as it was.
void calc_stripe_wavelet(FourierTransform& fft, WaveletBank& bank, int from_r, int to_r, int step_r,
                         int from_theta_deg, int to_theta_deg, int step_theta_deg, double sigmax_ratio,
                         double sigmay);
void calc_dot_wavelet(FourierTransform& fft, WaveletBank& bank, int from_r, int to_r, int step_r);

}  // namespace tavrin
