#include <gtest/gtest.h>

#include <algorithm>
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

// The pair's score as its definition reads: the whole grid's best shift near the
// pooled one, then each quarter's best near that, every shift summed on its own.
double reference_score(const BlockGrid& a, const BlockGrid& b, const ScanSettings& settings) {
    const ShiftScore coarse = best_shift(a.coarse, b.coarse, 0, 0, settings.coarse_range, settings.min_overlap);
    if (!coarse.valid) return 0;
    const ShiftScore fine =
        best_shift(a.fine, b.fine, coarse.dy * 2, coarse.dx * 2, settings.fine_range, settings.min_overlap);
    if (!fine.valid) return coarse.r;
    if (settings.part_range <= 0) return fine.r;
    const Level& fa = a.fine;
    const int hr = fa.rows / 2, hc = fa.cols / 2;
    double weighted = 0, weight = 0;
    for (const Region& w : {Region{0, hr, 0, hc}, Region{0, hr, hc, fa.cols}, Region{hr, fa.rows, 0, hc},
                            Region{hr, fa.rows, hc, fa.cols}}) {
        const auto need = std::int64_t(std::ceil(settings.min_overlap * double(unmasked_in(fa, w))));
        const ShiftScore q =
            best_shift_in(fa, b.fine, w, fine.dy, fine.dx, settings.part_range, std::max<std::int64_t>(need, 16));
        if (!q.valid) continue;
        weighted += double(q.overlap) * q.r;
        weight += double(q.overlap);
    }
    return weight > 0 ? weighted / weight : fine.r;
}

TEST(MaskedCorrelation, KeptQuarterSumsGiveTheScoreOfTheDefinition) {
    // Pairs whose best shifts fall in the middle, on the edge and in a corner of the
    // whole grid's search, quarters masked in part or whole, and wider searches.
    std::vector<std::pair<Blocks, Blocks>> pairs;
    const Blocks a = pattern(11);
    for (auto [dy, dx] : {std::pair{0, 0}, {1, 0}, {1, 1}, {-3, 2}, {5, -5}, {2, 3}}) pairs.emplace_back(a, shifted(a, dy, dx));
    Blocks masked = shifted(a, 1, -1);
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 40; ++c) masked[size_t(r * kSide + c)] = kMaskedBlock;
    pairs.emplace_back(a, masked);
    pairs.emplace_back(masked, pattern(12));
    for (unsigned k = 20; k < 30; ++k) pairs.emplace_back(pattern(k), pattern(k + 100));
    ScanSettings wide;
    wide.fine_range = 2;
    wide.part_range = 2;
    for (const ScanSettings& settings : {ScanSettings{}, wide})
        for (const auto& [x, y] : pairs) {
            const BlockGrid gx = grid(x), gy = grid(y);
            EXPECT_EQ(compare_grids(gx, gy, settings, 2, 2), reference_score(gx, gy, settings));
        }
}

}  // namespace
