#include <gtest/gtest.h>

#include <cmath>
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

}  // namespace
