/*
 * Checks the 256 × 256 transform against hand-computed values: a constant, a single impulse, a
 * round trip, and the real-input paths against the complex one. The expected values fix the
 * convention: the forward transform uses a negative exponent and divides by 256, and the inverse
 * undoes it exactly.
 */
#include "pattern/fourier_transform.h"

#include <gtest/gtest.h>
#include <cmath>
#include <complex>
#include "pattern_test_support.h"

namespace tavrin {
namespace {

using testing::random_grid;
using testing::test_fft;

constexpr double kTwoPi = 6.283185307179586;

TEST(FourierTransform, ConstantGoesTo256TimesItselfAtZeroFrequency) {
    Spectrum s;
    s.re.fill(3.5);
    test_fft().forward(s);
    for (int i = 1; i <= kGridSize; ++i)
        for (int j = 1; j <= kGridSize; ++j) {
            // The 65536 cells of 3.5 sum to 229376, and dividing by 256 gives 256 × 3.5 = 896 at
            // frequency (1, 1). Every other frequency cancels to zero.
            const double want = (i == 1 && j == 1) ? 256.0 * 3.5 : 0.0;
            ASSERT_NEAR(s.re(i, j), want, 1e-9) << i << "," << j;
            ASSERT_NEAR(s.im(i, j), 0.0, 1e-9) << i << "," << j;
        }
}

TEST(FourierTransform, ImpulseGivesPhaseRampWithMinusSignAndScale) {
    // z = 1 at grid cell (a, b): Z(k1, k2) = exp(-2 pi i ((a-1) k1 + (b-1) k2) / 256) / 256.
    const int a = 5, b = 40;
    Spectrum s;
    s.re(a, b) = 1.0;
    test_fft().forward(s);
    // The sampled rows and columns include the first, the middle (129) and the last.
    for (int i : {1, 2, 3, 77, 129, 256})
        for (int j : {1, 2, 100, 200, 256}) {
            const double ph = -kTwoPi * ((a - 1) * (i - 1) + (b - 1) * (j - 1)) / 256.0;
            EXPECT_NEAR(s.re(i, j), std::cos(ph) / 256.0, 1e-12);
            EXPECT_NEAR(s.im(i, j), std::sin(ph) / 256.0, 1e-12);
        }
}

TEST(FourierTransform, ForwardThenInverseGivesInputBack) {
    Spectrum s;
    s.re = random_grid(1, -5, 5);
    s.im = random_grid(2, -5, 5);
    const Spectrum original = s;
    test_fft().forward(s);
    // Since the forward pass divides by 256, the round trip only returns the input if the inverse
    // also carries a 1/256 factor.
    test_fft().inverse(s);
    for (size_t k = 0; k < s.re.size(); ++k) {
        ASSERT_NEAR(s.re.data()[k], original.re.data()[k], 1e-11);
        ASSERT_NEAR(s.im.data()[k], original.im.data()[k], 1e-11);
    }
}

TEST(FourierTransform, RealPathsAgreeWithComplexTransform) {
    const Grid<double> g = random_grid(3);
    Spectrum full;
    full.re = g;
    test_fft().forward(full);

    RealSpectrum half;
    test_fft().forward_real(g, half);
    // Samples every 7th row and 3rd column, spread over the whole grid.
    for (int i = 1; i <= kGridSize; i += 7)
        for (int j = 1; j <= kGridSize; j += 3) {
            ASSERT_NEAR(half.at(i, j).real(), full.re(i, j), 1e-9) << i << "," << j;
            ASSERT_NEAR(half.at(i, j).imag(), full.im(i, j), 1e-9) << i << "," << j;
        }

    Grid<double> back(kGridSize, kGridSize);
    test_fft().inverse_real(half, back);
    for (size_t k = 0; k < g.size(); ++k) ASSERT_NEAR(back.data()[k], g.data()[k], 1e-9);
}

}  // namespace
}  // namespace tavrin
