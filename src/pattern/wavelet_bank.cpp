/*
 * Checks the radius and angle ranges of a filter bank, builds each kernel on the grid, and stores
 * its forward real transform in the bank's next slot. Every check in calc_stripe_wavelet and
 * calc_dot_wavelet runs before bank.clear(), so a FilterBankError leaves the previous bank as it
 * was. counted_walk stops one value past its limit, so an overlong range is caught without
 * building the whole list. Slots are reserved to 48 once and made one at a time; clear resets only
 * the count, so later builds reuse existing slots.
 */
#include "pattern/wavelet_bank.h"

#include <cmath>
#include <cstdlib>

namespace tavrin {

namespace {

constexpr double kPi = 3.14159265358979;
constexpr double kTwoPi = 6.28318530717958;
constexpr double kCentre = 128.5;
// exp(e) below 2^-150 rounds to 0 as a float, so such cells need no cosine.
constexpr double kFloatUnderflowExponent = -104.0;

// Renders a range as "from to to step step" for the operator messages.
std::string walk_text(int from, int to, int step) {
    return std::to_string(from) + " to " + std::to_string(to) + " step " + std::to_string(step);
}

// A walk is empty when the step points away from `to`: for example, 5 to 1 with step 1. Radii of 0
// or less are rejected because the kernels divide by r.
std::vector<int> radius_walk(int from_r, int to_r, int step_r) {
    std::vector<int> radii = counted_walk(from_r, to_r, step_r, "filter radius");
    if (radii.empty())
        throw FilterBankError("The filter radii " + walk_text(from_r, to_r, step_r) +
                              " give no filter; check from_r, to_r and step_r of the aspect.");
    for (int r : radii)
        if (r <= 0)
            throw FilterBankError("The filter radii " + walk_text(from_r, to_r, step_r) +
                                  " include a radius of " + std::to_string(r) + "; every radius must be at least 1.");
    return radii;
}

// Shared by the product check for stripe banks and the count checks in both builders.
[[noreturn]] void too_many() {
    throw FilterBankError("The filter bank settings give more than the " + std::to_string(kMaxWaveletSlots) +
                          " filters the bank holds; narrow the radii or angles of the aspect.");
}

}  // namespace

// For example, 1 to 10 with step 4 gives 1, 5, 9; 10 to 1 with step -4 gives 10, 6, 2; 1 to 10
// with step -1 gives nothing.
std::vector<int> counted_walk(int from, int to, int step, const char* what, int limit) {
    std::vector<int> values;
    if (step == 0) {
        if (from == to) return {from};
        throw FilterBankError(std::string("The ") + what + " range " + walk_text(from, to, step) +
                              " has a step of 0 and would never end.");
    }
    // A long long counter lets v step past the int range near INT_MAX without wrapping, which ends
    // the loop.
    for (long long v = from; step > 0 ? v <= to : v >= to; v += step) {
        values.push_back(int(v));
        // Stops once limit + 1 values are held, the signal callers use to tell an overflow.
        if (int(values.size()) > limit) break;
    }
    return values;
}

void WaveletBank::add(FourierTransform& fft, const Grid<float>& kernel, int radius, bool has_angle, int theta_deg) {
    if (count_ >= kMaxWaveletSlots) too_many();
    // slots_ only ever grows to count_ + 1. Reserving the full 48 is a no-op after the first time.
    if (size_t(count_) == slots_.size()) {
        // Room for every slot at once, so that no growth moves the filled ones.
        slots_.reserve(size_t(kMaxWaveletSlots));
        slots_.emplace_back();
    }
    WaveletSlot& s = slots_[size_t(count_)];
    s.radius = radius;
    s.has_angle = has_angle;
    s.theta_deg = theta_deg;
    // count_ rises only after the transform returns, so a throw from it leaves the size unchanged.
    fft.forward_real(kernel, s.spectrum);
    ++count_;
}

// Rotates the cell offset by theta. The cosine runs along u with a period of r cells, under a
// Gaussian of width r·sigmax_ratio along u and sigmay along v. At theta 0, u = y and v = x, so the
// wave varies down the rows.
Grid<float> stripe_kernel(int r, int theta_deg, double sigmax_ratio, double sigmay) {
    Grid<float> k(kGridSize, kGridSize);
    const double sx = r * sigmax_ratio;
    const double t = theta_deg * kPi / 180.0;
    const double st = std::sin(t), ct = std::cos(t);
    for (int i = 1; i <= kGridSize; ++i) {
        const double y = i - kCentre;
        for (int j = 1; j <= kGridSize; ++j) {
            const double x = j - kCentre;
            const double u = st * x + ct * y;
            const double v = ct * x - st * y;
            const double e = -0.5 * ((u / sx) * (u / sx) + (v / sigmay) * (v / sigmay));
            if (e < kFloatUnderflowExponent) continue;  // |e| > 709 lies in here too
            // With r = 8, u = 4 gives cos(π) = -1, midway between two crests.
            k(i, j) = float(std::cos(u * kTwoPi / r) * std::exp(e));
        }
    }
    return k;
}

// With r = 4, cells closer than 4 get +10, and cells from 4 up to about 5.66 get -10. The ring's
// area is π(2r² − r²) = πr², equal to the disc's.
Grid<float> dot_kernel(int r) {
    // Disc of +10 and a ring of -10 of the same area around it.
    Grid<float> k(kGridSize, kGridSize);
    const double outer = r * std::sqrt(2.0);
    for (int i = 1; i <= kGridSize; ++i) {
        const double y = i - kCentre;
        for (int j = 1; j <= kGridSize; ++j) {
            const double x = j - kCentre;
            const double d = std::sqrt(x * x + y * y);
            if (d < r)
                k(i, j) = 10.0f;
            else if (d < outer)
                k(i, j) = -10.0f;
        }
    }
    return k;
}

// Slots go in radii outer, angles inner, so all slots of one radius sit together.
void calc_stripe_wavelet(FourierTransform& fft, WaveletBank& bank, int from_r, int to_r, int step_r,
                         int from_theta_deg, int to_theta_deg, int step_theta_deg, double sigmax_ratio,
                         double sigmay) {
    const std::vector<int> radii = radius_walk(from_r, to_r, step_r);
    const std::vector<int> angles = counted_walk(from_theta_deg, to_theta_deg, step_theta_deg, "filter angle");
    if (angles.empty())
        throw FilterBankError("The filter angles " + walk_text(from_theta_deg, to_theta_deg, step_theta_deg) +
                              " give no filter; check from_theta_deg, to_theta_deg and step_theta_deg of the aspect.");
    // Each walk holds at most 49 values, so the product cannot overflow, and it is checked before
    // any kernel is built.
    if (radii.size() * angles.size() > size_t(kMaxWaveletSlots)) too_many();
    // Written as !(x > 0) so that a NaN width is rejected too.
    if (!(sigmax_ratio > 0) || !(sigmay > 0))
        throw FilterBankError("The stripe filter widths sigmax_ratio and sigmay must both be above 0.");

    // Every check is done: from here the build cannot fail.
    bank.clear();
    for (int r : radii)
        for (int theta : angles) bank.add(fft, stripe_kernel(r, theta, sigmax_ratio, sigmay), r, true, theta);
}

void calc_dot_wavelet(FourierTransform& fft, WaveletBank& bank, int from_r, int to_r, int step_r) {
    const std::vector<int> radii = radius_walk(from_r, to_r, step_r);
    // At most 49 radii come back, so a 49th radius means the walk ran past the bank's size.
    if (radii.size() > size_t(kMaxWaveletSlots)) too_many();

    bank.clear();
    for (int r : radii) bank.add(fft, dot_kernel(r), r, false, 0);
}

}  // namespace tavrin
