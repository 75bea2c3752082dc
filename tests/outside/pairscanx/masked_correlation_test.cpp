#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>
#include "outside/pairscanx/masked_correlation.h"

namespace {

using namespace tavrin::pairscanx;
using Blocks = std::vector<std::uint8_t>;
constexpr int kSide = 64;

// A smooth random pattern of blocks 0..63, like a detrended extract's block means.
Blocks pattern(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> phase(0, 6.28), freq(0.05, 0.35);
    double f[6], p[6];
    for (int k = 0; k < 6; ++k) {
        f[k] = freq(rng);
        p[k] = phase(rng);
    }
    Blocks b(kSide * kSide);
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c) {
            double v = std::sin(f[0] * r + p[0]) * std::cos(f[1] * c + p[1]) + std::sin(f[2] * (r + c) + p[2]) +
                       std::cos(f[3] * r - f[4] * c + p[3]) + 0.5 * std::sin(f[5] * c + p[4]);
            b[size_t(r * kSide + c)] = std::uint8_t(std::clamp(31.5 + 9 * v, 0.0, 63.0));
        }
    return b;
}

// b shifted so that its cell (r, c) shows a's cell (r - dy, c - dx); cells with no
// source are masked.
Blocks shifted(const Blocks& a, int dy, int dx) {
    Blocks b(a.size(), kMaskedBlock);
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c) {
            const int sr = r - dy, sc = c - dx;
            if (sr >= 0 && sr < kSide && sc >= 0 && sc < kSide) b[size_t(r * kSide + c)] = a[size_t(sr * kSide + sc)];
        }
    return b;
}

BlockGrid grid(const Blocks& b) { return prepare_grid(b, kSide, kSide, 2, 2, 2, 5); }

// Correlation of one shift computed directly.
double reference_r(const Blocks& a, const Blocks& b, int dy, int dx) {
    double n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c) {
            const int rb = r + dy, cb = c + dx;
            if (rb < 0 || rb >= kSide || cb < 0 || cb >= kSide) continue;
            const double x = a[size_t(r * kSide + c)], y = b[size_t(rb * kSide + cb)];
            if (x >= kMaskedBlock || y >= kMaskedBlock) continue;
            n += 1;
            sa += x;
            sb += y;
            saa += x * x;
            sbb += y * y;
            sab += x * y;
        }
    return (n * sab - sa * sb) / std::sqrt((n * saa - sa * sa) * (n * sbb - sb * sb));
}

TEST(MaskedCorrelation, SumsOverTheOverlapMatchADirectComputation) {
    Blocks a = pattern(1), b = pattern(2);
    for (int k = 0; k < 600; ++k) b[size_t((k * 37) % (kSide * kSide))] = kMaskedBlock;  // scattered masks
    for (int r = 10; r < 30; ++r) a[size_t(r * kSide + 5)] = kMaskedBlock;
    const BlockGrid ga = grid(a), gb = grid(b);
    for (auto [dy, dx] : {std::pair{0, 0}, {3, -5}, {-5, 5}, {1, 2}}) {
        const ShiftScore s = best_shift(ga.fine, gb.fine, dy, dx, 0, 0.1);
        ASSERT_TRUE(s.valid);
        EXPECT_NEAR(s.r, reference_r(a, b, dy, dx), 1e-9) << dy << "," << dx;
        EXPECT_EQ(s.dy, dy);
        EXPECT_EQ(s.dx, dx);
    }
}

TEST(MaskedCorrelation, FindsAShiftedCopyOfTheSamePattern) {
    const Blocks a = pattern(7);
    const ScanSettings settings;
    EXPECT_NEAR(compare_grids(grid(a), grid(a), settings, 2, 2), 1.0, 1e-9);
    for (auto [dy, dx] : {std::pair{2, -1}, {-5, 3}, {4, 4}}) {
        const Blocks b = shifted(a, dy, dx);
        EXPECT_NEAR(compare_grids(grid(a), grid(b), settings, 2, 2), 1.0, 1e-9) << dy << "," << dx;
    }
    // Another pattern scores clearly lower.
    EXPECT_LT(compare_grids(grid(a), grid(pattern(8)), settings, 2, 2), 0.8);
}

TEST(MaskedCorrelation, MaskedBlocksAreIgnored) {
    const Blocks a = pattern(3);
    Blocks b = a;
    // Paint a third of b with a different pattern, then mask exactly that part: the
    // score is perfect again.
    const Blocks other = pattern(4);
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < kSide; ++c) b[size_t(r * kSide + c)] = other[size_t(r * kSide + c)];
    const ScanSettings settings;
    EXPECT_LT(compare_grids(grid(a), grid(b), settings, 2, 2), 0.95);
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < kSide; ++c) b[size_t(r * kSide + c)] = kMaskedBlock;
    EXPECT_NEAR(compare_grids(grid(a), grid(b), settings, 2, 2), 1.0, 1e-9);
}

TEST(MaskedCorrelation, TooLittleOverlapOrAFlatGridScoresZero) {
    const Blocks a = pattern(5);
    Blocks mostly_masked(a.size(), kMaskedBlock);
    mostly_masked[0] = 10;
    mostly_masked[1] = 20;
    const ScanSettings settings;
    EXPECT_EQ(compare_grids(grid(a), grid(mostly_masked), settings, 2, 2), 0.0);
    EXPECT_EQ(compare_grids(grid(a), grid(Blocks(a.size(), 30)), settings, 2, 2), 0.0);
    EXPECT_EQ(compare_grids(grid(a), grid(Blocks(a.size(), kMaskedBlock)), settings, 2, 2), 0.0);

    // Overlap rule: a half-masked partner overlaps the whole of its unmasked half.
    Blocks half = a;
    for (size_t k = 0; k < half.size() / 2; ++k) half[k] = kMaskedBlock;
    EXPECT_NEAR(compare_grids(grid(a), grid(half), settings, 2, 2), 1.0, 1e-9);
}

}  // namespace
