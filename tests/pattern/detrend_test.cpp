/*
 * Checks the low-pass Fourier filter and detrend_extract on synthetic 256 by 256 grids. Most grids
 * are a slow cosine trend along the rows multiplied by a cell-by-cell checker, so the low-pass
 * sees only the trend and the checker is the texture. The tests pin the 25 kept frequencies, the
 * low-pass mean, the blend chosen for each kind of trend, the final rescale to 1..254, the filling
 * of masked cells, and grids with nothing to divide by.
 */
#include "pattern/detrend.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include "pattern/fourier_filter.h"
#include "pattern_test_support.h"

namespace tavrin {
namespace {

using testing::random_grid;
using testing::test_fft;

constexpr double kTwoPi = 6.283185307179586;

// Trend along the rows times a fine checker texture: the low-pass sees only the trend.
Grid<double> trend_times_texture(double mean, double swing, double texture) {
    Grid<double> g(kGridSize, kGridSize);
    for (int i = 1; i <= kGridSize; ++i)
        for (int j = 1; j <= kGridSize; ++j) {
            // One full cosine period over the 256 rows puts the trend at row frequency 1, inside
            // the kept band; with mean 100 and swing 50 it runs from 50 to 150.
            const double trend = mean + swing * std::cos(kTwoPi * i / 256.0);
            const double checker = ((i + j) % 2) ? 1.0 : -1.0;
            // The checker multiplies the trend rather than adding to it, so dividing by the trend
            // leaves only the two levels 1 ± texture, which the rescale turns into 1 and 254.
            g(i, j) = trend * (1.0 + texture * checker);
        }
    return g;
}

Grid<Integer> no_mask() { return Grid<Integer>(kGridSize, kGridSize, 0); }

void expect_two_levels_1_and_254(const Grid<double>& g) {
    for (int i = 1; i <= kGridSize; ++i)
        for (int j = 1; j <= kGridSize; ++j) {
            const double want = ((i + j) % 2) ? 254.0 : 1.0;
            ASSERT_NEAR(g(i, j), want, 0.01) << i << "," << j;
        }
}

TEST(FourierFilter, KeepsTheTwentyFiveLowestFrequencies) {
    RealSpectrum s;
    // Every coefficient starts as 1+1i, so any nonzero one afterwards marks a frequency the filter
    // kept.
    for (size_t k = 0; k < s.size(); ++k) s.data()[k] = {1.0, 1.0};
    keep_low_frequencies(s);
    int kept = 0;
    for (int i = 1; i <= kGridSize; ++i)
        for (int j = 1; j <= kGridSize; ++j) {
            // Folds each index to its distance from frequency zero: index 1 gives 0, and indexes 2
            // and 256 both give 1. The diamond u+v<4 then holds 1+4+8+12 = 25 cells.
            const int u = std::min(i - 1, 257 - i), v = std::min(j - 1, 257 - j);
            const bool nonzero = std::abs(s.at(i, j)) != 0.0;
            ASSERT_EQ(nonzero, u + v < 4) << i << "," << j;
            kept += nonzero;
        }
    EXPECT_EQ(kept, 25);
}

TEST(FourierFilter, LowPassKeepsMeanAndUnitsOfTheGrid) {
    const Grid<double> g = random_grid(7);
    Grid<float> map;
    RealSpectrum work;
    const double mean = fourier_filter(test_fft(), g, map, work);
    double grid_mean = 0;
    for (double v : g) grid_mean += v;
    grid_mean /= double(g.size());
    EXPECT_NEAR(mean, grid_mean, 1e-4);
    // A smooth grid passes unchanged.
    Grid<double> smooth(kGridSize, kGridSize);
    for (int i = 1; i <= kGridSize; ++i)
        for (int j = 1; j <= kGridSize; ++j)
            smooth(i, j) = 100 + 30 * std::cos(kTwoPi * (i - 1) / 256.0) + 20 * std::sin(kTwoPi * 2 * (j - 1) / 256.0);
    fourier_filter(test_fft(), smooth, map, work);
    for (int i = 1; i <= kGridSize; i += 5)
        for (int j = 1; j <= kGridSize; j += 5) ASSERT_NEAR(map(i, j), smooth(i, j), 1e-3);
}

TEST(Detrend, BlendCases) {
    struct Case {
        const char* name;
        Grid<double> grid;
        int blend;
    };
    // Texture far stronger where the trend is low: dividing by the trend spreads it.
    Grid<double> rising(kGridSize, kGridSize);
    for (int i = 1; i <= kGridSize; ++i)
        for (int j = 1; j <= kGridSize; ++j) {
            const double c = std::cos(kTwoPi * i / 256.0);
            // Trend 100+10c with texture amplitude 40(1-c): no texture where the trend peaks at
            // 110, and ±80 where it dips to 90.
            rising(i, j) = 100 + 10 * c + 40 * (1 - c) * (((i + j) % 2) ? 1.0 : -1.0);
        }
    // With swing 95 the trend falls to 5, under a tenth of the mean 100, which the second case
    // names as the reason the blend stops at 9.
    const Case cases[] = {
        {"trend divides out fully", trend_times_texture(100, 50, 0.2), 10},
        {"deep trend stops before a divisor under m/10", trend_times_texture(100, 95, 0.2), 9},
        {"spread rises at once", rising, 0},
    };
    for (const Case& c : cases) {
        Grid<double> g = c.grid;
        const DetrendResult r = detrend_extract(test_fft(), g, no_mask());
        EXPECT_EQ(r.blend, c.blend) << c.name;
        // Each row holds as many +1 as -1 checker cells, and the cosine sums to zero over its
        // period, so every case has mean 100.
        EXPECT_NEAR(r.low_pass_mean, 100.0, 1e-3) << c.name;
        const auto [lo, hi] = std::minmax_element(g.begin(), g.end());
        // Whatever the blend, the result is rescaled so that its extremes are exactly 1 and 254.
        EXPECT_EQ(*lo, 1.0) << c.name;
        EXPECT_EQ(*hi, 254.0) << c.name;
    }
}

TEST(Detrend, FullBlendLeavesOnlyTheTexture) {
    Grid<double> g = trend_times_texture(100, 50, 0.2);
    detrend_extract(test_fft(), g, no_mask());
    expect_two_levels_1_and_254(g);
}

TEST(Detrend, BlendZeroOnlyRescales) {
    Grid<double> g(kGridSize, kGridSize);
    for (int i = 1; i <= kGridSize; ++i)
        for (int j = 1; j <= kGridSize; ++j) {
            const double c = std::cos(kTwoPi * i / 256.0);
            g(i, j) = 100 + 10 * c + 40 * (1 - c) * (((i + j) % 2) ? 1.0 : -1.0);
        }
    Grid<double> want = g;
    // Blend 0 divides by nothing, so the expected result is just the input rescaled.
    rescale_to_1_254(want);
    ASSERT_EQ(detrend_extract(test_fft(), g, no_mask()).blend, 0);
    for (size_t k = 0; k < g.size(); ++k) ASSERT_NEAR(g.data()[k], want.data()[k], 1e-9);
}

TEST(Detrend, WithoutMaskTheFilterSeesTheGridAsGiven) {
    const Grid<double> original = trend_times_texture(120, 30, 0.1);
    Grid<double> g = original;
    const DetrendResult r = detrend_extract(test_fft(), g, no_mask());
    Grid<float> direct;
    RealSpectrum work;
    fourier_filter(test_fft(), original, direct, work);
    // With no cell masked, the map must equal the filter applied to the untouched grid, element
    // for element.
    EXPECT_EQ(r.filtered_map, direct);
}

TEST(Detrend, MaskedCellsAreFilledFromTheirSurroundings) {
    // A black hole in a textured grid: after filling it holds smooth values between the
    // two texture levels instead of the black.
    Grid<double> g = trend_times_texture(100, 20, 0.3);
    Grid<Integer> mask = no_mask();
    for (int i = 100; i <= 140; ++i)
        for (int j = 60; j <= 90; ++j) {
            mask(i, j) = -1;
            g(i, j) = 0.0;
        }
    detrend_extract(test_fft(), g, mask);
    for (int i = 100; i <= 140; ++i)
        for (int j = 60; j <= 90; ++j) {
            ASSERT_GT(g(i, j), 20.0) << i << "," << j;
            ASSERT_LT(g(i, j), 235.0) << i << "," << j;
        }
}

TEST(Detrend, DegenerateGridsGiveFiniteDefinedResults) {
    Grid<double> flat(kGridSize, kGridSize, 100.0);
    EXPECT_GE(detrend_extract(test_fft(), flat, no_mask()).blend, 0);
    for (double v : flat) ASSERT_EQ(v, 1.0);

    Grid<double> black(kGridSize, kGridSize, 0.0);  // low-pass mean 0: nothing to divide by
    // Blend -1 is reported when the low-pass mean is 0; the grid still comes out as all 1.
    EXPECT_EQ(detrend_extract(test_fft(), black, no_mask()).blend, -1);
    for (double v : black) ASSERT_EQ(v, 1.0);
}

}  // namespace
}  // namespace tavrin
