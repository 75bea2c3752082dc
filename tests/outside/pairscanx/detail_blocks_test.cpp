#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>
#include "outside/pairscanx/fingerprint_loader.h"
#include "outside/pairscanx/masked_correlation.h"

namespace {

using namespace tavrin::pairscanx;
using Blocks = std::vector<std::uint8_t>;
constexpr int kSide = 64;

// Thin bright stripes every `period` columns over a brightness that runs from `left` to
// `right` across the flank (light falling from one side).
Blocks stripes_in_light(double period, double left, double right) {
    Blocks b(kSide * kSide);
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c) {
            const double light = left + (right - left) * c / (kSide - 1);
            const double stripe = std::fmod(c + 0.3 * r, period) < 1.5 ? 14 : 0;
            b[size_t(r * kSide + c)] = std::uint8_t(std::clamp(light + stripe, 0.0, 63.0));
        }
    return b;
}

double score(const Blocks& a, const Blocks& b) {
    const ScanSettings s;
    const int pad = s.coarse_range * 2 + s.fine_range + s.part_range;
    return compare_grids(prepare_grid(a, kSide, kSide, 2, 2, s.coarse_range, pad),
                         prepare_grid(b, kSide, kSide, 2, 2, s.coarse_range, pad), s, 2, 2);
}

TEST(DetailBlocks, TheSameLightNoLongerMakesTwoPatternsAlike) {
    // Two different stripe spacings under the same strong light gradient: the means
    // correlate through the light, the detail through the stripes only.
    const Blocks a = stripes_in_light(7, 5, 45), b = stripes_in_light(11, 5, 45);
    EXPECT_GT(score(a, b), 0.5);
    EXPECT_LT(score(detail_blocks(a, kSide, kSide), detail_blocks(b, kSide, kSide)), 0.3);
    // One pattern under opposite light still matches itself.
    const Blocks c = stripes_in_light(7, 45, 5);
    EXPECT_GT(score(detail_blocks(a, kSide, kSide), detail_blocks(c, kSide, kSide)), 0.8);
}

TEST(DetailBlocks, MaskedBlocksStayMaskedAndAFlatGridStaysFlat) {
    Blocks a = stripes_in_light(7, 20, 30);
    for (int c = 0; c < kSide; ++c) a[size_t(c)] = kMaskedBlock;
    const Blocks d = detail_blocks(a, kSide, kSide);
    for (int c = 0; c < kSide; ++c) EXPECT_EQ(d[size_t(c)], kMaskedBlock);
    for (size_t k = kSide; k < d.size(); ++k) EXPECT_LE(d[k], 63);
    const Blocks flat = detail_blocks(Blocks(kSide * kSide, 30), kSide, kSide);
    for (std::uint8_t v : flat) EXPECT_EQ(v, 32);
    EXPECT_EQ(score(flat, detail_blocks(a, kSide, kSide)), 0.0);  // a flat side has no correlation
}

TEST(DetailBlocks, CodesRoundAsTheLibraryDoes) {
    // Halves, the doubles either side of them, the ends of the range and past them.
    std::vector<double> xs{-1e18, -64, -0.5, -0.49999999999999994, -0.0, 0.0, 1e-300, 0.49999999999999994, 0.5,
                           0.5000000000000001, 1.5, 2.5, 31.5, 62.49999999999999, 62.5, 62.500000000000014, 63, 63.5, 64,
                           1e18};
    for (double half = 0.5; half < 64; half += 1.0)
        for (double x : {std::nextafter(half, 0.0), half, std::nextafter(half, 64.0)}) xs.push_back(x);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> any(-2.0, 66.0);
    for (int k = 0; k < 100000; ++k) xs.push_back(any(rng));
    for (const double x : xs)
        ASSERT_EQ(int(detail_code(x)), int(std::clamp(std::lround(x), 0L, 63L))) << std::hexfloat << x;

    // Whole grids, eight at a time and the rest: with to_code 1 the halves above reach
    // the codes exactly; masked blocks (64 and above) stay 64.
    std::uniform_int_distribution<int> block(0, 80);
    for (const double to_code : {1.0, 0.37, 13.25}) {
        std::vector<float> detail;
        for (const double x : xs) detail.push_back(float((x - 31.5) / to_code));
        const size_t n = detail.size() - 5;  // not a whole number of vectors
        std::vector<std::uint8_t> blocks(n), got(n);
        for (auto& b : blocks) b = std::uint8_t(block(rng) > 70 ? 64 + block(rng) : block(rng) % 64);
        detail_codes(blocks.data(), detail.data(), n, to_code, got.data());
        for (size_t k = 0; k < n; ++k) {
            const long expected =
                blocks[k] >= kMaskedBlock ? kMaskedBlock : std::clamp(std::lround(31.5 + to_code * detail[k]), 0L, 63L);
            ASSERT_EQ(long(got[k]), expected) << "to_code " << to_code << ", cell " << k << ", detail "
                                               << std::hexfloat << detail[k];
        }
    }
}

}  // namespace
