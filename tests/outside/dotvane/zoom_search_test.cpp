// The stripe alignment on the detail of the block means: a copy stretched across the
// body and shifted is found, under light that the plain means would follow.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "outside/dotvane/zoom_search.h"
#include "support/hand_extract.h"

using namespace tavrin;
using namespace tavrin::testing;
using fiducial::Affine;
using fiducial::Point;

namespace {

fiducial::ExtractView view(const ComparatorExtract& e) {
    return {e.block_means.data(), e.spot_scores.data(), e.spot_rows.data(), e.spot_cols.data(), e.spot_types.data(),
            int(e.spot_count),    e.seeds.data(),       int(e.seed_count), e.top_map.data(),  e.bot_map.data()};
}

// Thin irregular stripes down the flank, about 24 cells apart, under light that falls
// off from the back (row 1) to the belly.
double flank(double row, double col, double light) {
    const double phase = 2 * std::numbers::pi * col / 24 + 1.5 * std::sin(col / 37.0) + 0.8 * std::sin(row / 41.0);
    const double stripe = std::pow(0.5 + 0.5 * std::cos(phase), 8);
    return std::clamp(60 + light * (256 - row) / 256 + 90 * stripe, 0.0, 254.0);
}

TEST(ZoomSearch, FindsACopyStretchedAcrossTheBody) {
    const ComparatorExtract a = hand_extract({}, [](double r, double c) { return flank(r, c, 80); });
    // B shows at column c what A shows at 128.5 + (c - 128.5 - 10) / 1.12: stretched by
    // 12 % across the body and moved 10 cells on, under weaker light.
    const ComparatorExtract b = hand_extract({}, [](double r, double c) {
        return flank(r, 128.5 + (c - 128.5 - 10) / 1.12, 20);
    });
    const fiducial::ZoomAlignment z = fiducial::zoom_search(view(a), view(b), {});
    ASSERT_TRUE(z.correlation.valid);
    EXPECT_NEAR(z.transform.cc, 1.12, 0.04);
    EXPECT_NEAR(z.transform.d.imag(), 10, 4);
    EXPECT_GT(fiducial::detail_correlation(view(a), view(b), z.transform, fiducial::kMinZoomPairs).r, 0.7);
    // Left where they stand, the stripes drift apart across the grid.
    EXPECT_LT(fiducial::detail_correlation(view(a), view(b), Affine{}, fiducial::kMinZoomPairs).r, 0.5);
}

TEST(ZoomSearch, AnExtractMatchesItselfAndAFlatOneHasNoScore) {
    const ComparatorExtract a = hand_extract({}, [](double r, double c) { return flank(r, c, 80); });
    EXPECT_DOUBLE_EQ(fiducial::detail_correlation(view(a), view(a), Affine{}, fiducial::kMinZoomPairs).r, 1.0);
    const ComparatorExtract flat = hand_extract({}, [](double, double) { return 100.0; });
    EXPECT_FALSE(fiducial::zoom_search(view(a), view(flat), {}).correlation.valid);
    EXPECT_FALSE(fiducial::detail_correlation(view(flat), view(a), Affine{}, fiducial::kMinZoomPairs).valid);
}

// Zooms across the body take a quicker path than maps with a turn; a turn too small to
// move any block must give the same correlation, at the edges and half-block shifts too.
TEST(ZoomSearch, QuickPathForZoomsAgreesWithTheGeneralOne) {
    const ComparatorExtract a = hand_extract({}, [](double r, double c) { return flank(r, c, 80); });
    const ComparatorExtract b = hand_extract({}, [](double r, double c) {
        return flank(r + 7, 128.5 + (c - 128.5 - 10) / 1.09, 20);
    });
    for (const double zoom : {0.84, 1.0, 1.19})
        for (const Point shift : {Point(0, 0), Point(-26, 14), Point(6, -30), Point(-2, 2)})
            for (const int stride : {1, 2}) {
                const Affine quick = Affine::zoom(1.0, zoom, shift);
                // The turn is offset by a shift far below a block, so no edge block
                // changes side.
                Affine general = quick;
                general.rc = 1e-9;
                general.d += Point(1e-4, 0);
                const auto q = fiducial::detail_correlation(view(a), view(b), quick, fiducial::kMinZoomPairs, stride);
                const auto g = fiducial::detail_correlation(view(a), view(b), general, fiducial::kMinZoomPairs, stride);
                ASSERT_EQ(q.valid, g.valid) << zoom << " " << shift << " " << stride;
                if (q.valid) {
                    EXPECT_NEAR(q.r, g.r, 1e-4) << zoom << " " << shift << " " << stride;
                }
            }
    const fiducial::ZoomAlignment z = fiducial::zoom_search(view(a), view(b), {});
    ASSERT_TRUE(z.full.valid);
    EXPECT_DOUBLE_EQ(z.full.r, fiducial::detail_correlation(view(a), view(b), z.transform, fiducial::kMinZoomPairs).r);
}

}  // namespace
