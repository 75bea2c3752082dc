/*
 * Tests the building of wavelet filter banks. counted_walk lists the radii and angles to build.
 * calc_stripe_wavelet fills one slot for each radius and angle, radius outer, and calc_dot_wavelet
 * fills one slot per radius. Each slot holds the forward transform of stripe_kernel or dot_kernel,
 * made with the shared test_fft. Unusable settings throw FilterBankError and leave the existing
 * bank as it was, and slot storage kept from earlier builds must give the same spectra as a fresh
 * bank.
 */
#include "pattern/wavelet_bank.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include "pattern_test_support.h"

namespace tavrin {
namespace {

using testing::test_fft;

TEST(CountedWalk, FollowsTheStepDirectionAndIncludesTheEnd) {
    struct Case {
        int from, to, step;
        std::vector<int> want;
    };
    // The end is included when a step lands on it: 4 to 11 by 3 stops at 10. A step pointing away
    // from the end gives an empty walk. A zero step is accepted only when from equals to, which
    // gives one value.
    const Case cases[] = {
        {10, 4, -2, {10, 8, 6, 4}}, {4, 10, 3, {4, 7, 10}}, {4, 11, 3, {4, 7, 10}}, {5, 5, 1, {5}},
        {5, 5, 0, {5}},             {10, 4, 2, {}},         {4, 10, -1, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(counted_walk(c.from, c.to, c.step, "test"), c.want) << c.from << " " << c.to << " " << c.step;
    EXPECT_THROW(counted_walk(4, 10, 0, "test"), FilterBankError);
}

TEST(StripeBank, OneSlotPerRadiusAndAngleRadiiOuter) {
    WaveletBank bank;
    // The radius runs 10, 7, 4 in the outer loop and the angle runs 0, 45, 90 in the inner one,
    // which gives 9 slots in the order of want below.
    calc_stripe_wavelet(test_fft(), bank, 10, 4, -3, 0, 90, 45, 0.5, 3.0);
    ASSERT_EQ(bank.size(), 9);
    const int want[9][2] = {{10, 0}, {10, 45}, {10, 90}, {7, 0}, {7, 45}, {7, 90}, {4, 0}, {4, 45}, {4, 90}};
    for (int k = 1; k <= 9; ++k) {
        EXPECT_EQ(bank.slot(k).radius, want[k - 1][0]);
        EXPECT_EQ(bank.slot(k).theta_deg, want[k - 1][1]);
    }
    WaveletBank single;
    // A single radius and a single angle give one slot, whatever the steps are.
    calc_stripe_wavelet(test_fft(), single, 6, 6, 1, 30, 30, 5, 0.5, 3.0);
    EXPECT_EQ(single.size(), 1);
}

TEST(StripeBank, SlotHoldsTheTransformOfTheCosineUnderGaussianKernel) {
    const int r = 8, theta = 30;
    const double ratio = 0.75, sy = 3.0;
    const Grid<float> k = stripe_kernel(r, theta, ratio, sy);
    const double t = theta * 3.14159265358979 / 180.0;
    // The kernel centre lies at 128.5, between the two middle cells. u runs along the angle and
    // carries a cosine with period r. The Gaussian has sigma r·ratio along u and sy along v; here
    // r = 8 and ratio = 0.75 give 6 along u.
    for (auto [i, j] : {std::pair{128, 128}, {129, 131}, {120, 140}, {1, 1}, {100, 128}}) {
        const double x = j - 128.5, y = i - 128.5;
        const double u = std::sin(t) * x + std::cos(t) * y, v = std::cos(t) * x - std::sin(t) * y;
        const double e = -0.5 * (std::pow(u / (r * ratio), 2) + std::pow(v / sy, 2));
        const double want = std::cos(u * 6.28318530717958 / r) * std::exp(e);
        EXPECT_NEAR(k(i, j), want, 1e-6 * std::max(1.0, std::fabs(want))) << i << "," << j;
    }
    WaveletBank bank;
    calc_stripe_wavelet(test_fft(), bank, r, r, 1, theta, theta, 1, ratio, sy);
    Spectrum s;
    // The kernel goes into the real part and is transformed with the same FFT. The bank's slot
    // must match the result to 1e-9 at cells sampled every 11 rows and 13 columns.
    std::copy(k.begin(), k.end(), s.re.begin());
    test_fft().forward(s);
    for (int i = 1; i <= kGridSize; i += 11)
        for (int j = 1; j <= kGridSize; j += 13) {
            ASSERT_NEAR(bank.slot(1).spectrum.at(i, j).real(), s.re(i, j), 1e-9);
            ASSERT_NEAR(bank.slot(1).spectrum.at(i, j).imag(), s.im(i, j), 1e-9);
        }
}

TEST(DotBank, DiscAndRingOfEqualAreaOneSlotPerRadius) {
    const Grid<float> k = dot_kernel(10);
    int disc = 0, ring = 0;
    for (float v : k) {
        // The kernel holds +10 on the disc and -10 on the ring around it.
        disc += v == 10.0f;
        ring += v == -10.0f;
    }
    EXPECT_EQ(k(128, 128), 10.0f);
    EXPECT_EQ(k(129, 129), 10.0f);
    // Disc and ring must have equal area to within 5%.
    EXPECT_NEAR(double(ring) / disc, 1.0, 0.05);

    WaveletBank bank;
    // Radii 3, 5, 7 and 9 give 4 slots. Slot k has radius 1 + 2k and no angle.
    calc_dot_wavelet(test_fft(), bank, 3, 9, 2);
    ASSERT_EQ(bank.size(), 4);
    for (int k2 = 1; k2 <= 4; ++k2) {
        EXPECT_EQ(bank.slot(k2).radius, 1 + 2 * k2);
        EXPECT_FALSE(bank.slot(k2).has_angle);
    }
}

TEST(FilterBank, UnusableSettingsGiveAClearErrorAndKeepTheBank) {
    WaveletBank bank;
    calc_dot_wavelet(test_fft(), bank, 4, 6, 2);
    ASSERT_EQ(bank.size(), 2);
    struct Case {
        const char* name;
        int from_r, to_r, step_r, from_t, to_t, step_t;
        double ratio, sy;
    };
    const Case cases[] = {
        {"49 slots", 1, 7, 1, 0, 60, 10, 0.5, 3},  // 7 radii x 7 angles
        {"zero radius step over a range", 4, 8, 0, 0, 0, 1, 0.5, 3},
        {"zero angle step over a range", 4, 4, 1, 0, 90, 0, 0.5, 3},
        {"no radius", 8, 4, 1, 0, 0, 1, 0.5, 3},
        {"no angle", 4, 4, 1, 90, 0, 10, 0.5, 3},
        {"radius 0", 0, 4, 2, 0, 0, 1, 0.5, 3},
        {"sigmay 0", 4, 4, 1, 0, 0, 1, 0.5, 0},
        {"sigmax_ratio 0", 4, 4, 1, 0, 0, 1, 0, 3},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(calc_stripe_wavelet(test_fft(), bank, c.from_r, c.to_r, c.step_r, c.from_t, c.to_t, c.step_t,
                                         c.ratio, c.sy),
                     FilterBankError)
            << c.name;
        // Each rejected build leaves the earlier two-slot dot bank in place.
        EXPECT_EQ(bank.size(), 2) << c.name;
    }
    EXPECT_THROW(calc_dot_wavelet(test_fft(), bank, 1, 49, 1), FilterBankError);
    EXPECT_NO_THROW(calc_dot_wavelet(test_fft(), bank, 1, 48, 1));
    EXPECT_EQ(bank.size(), 48);
    // Adding to a full bank of 48 slots throws.
    EXPECT_THROW(bank.add(test_fft(), dot_kernel(3), 3, false, 0), FilterBankError);
}

TEST(FilterBank, RebuildsIntoKeptSlotsGiveWhatAFreshBankGives) {
    // Slot storage is made as builds first reach it and kept through smaller builds.
    WaveletBank bank;
    calc_dot_wavelet(test_fft(), bank, 4, 8, 2);
    calc_stripe_wavelet(test_fft(), bank, 5, 5, 1, 0, 90, 90, 0.5, 3);
    ASSERT_EQ(bank.size(), 2);
    // The dot build with 7 slots goes past the two slots the last build used. The result must
    // still match a fresh bank's spectra exactly.
    calc_dot_wavelet(test_fft(), bank, 3, 9, 1);
    WaveletBank fresh;
    calc_dot_wavelet(test_fft(), fresh, 3, 9, 1);
    ASSERT_EQ(bank.size(), 7);
    for (int k = 1; k <= 7; ++k) {
        EXPECT_EQ(bank.slot(k).radius, fresh.slot(k).radius) << k;
        EXPECT_FALSE(bank.slot(k).has_angle) << k;
        EXPECT_TRUE(std::equal(bank.slot(k).spectrum.data(), bank.slot(k).spectrum.data() + bank.slot(k).spectrum.size(),
                               fresh.slot(k).spectrum.data()))
            << k;
    }
}

}  // namespace
}  // namespace tavrin
