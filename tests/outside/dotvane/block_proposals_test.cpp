// Alignments read from the block means: a shifted copy is found by its shift, a turned
// and zoomed striped copy by its turn and zoom, and nothing is proposed where nothing
// can be compared. The spectra kept between calls follow an extract changed in place.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "outside/dotvane/block_correlation.h"
#include "outside/dotvane/block_spectrum.h"
#include "outside/dotvane/shift_correlation.h"
#include "support/hand_extract.h"

using namespace tavrin;
using namespace tavrin::testing;
using fiducial::Point;
using fiducial::Similarity;

namespace {

fiducial::ExtractView view(const ComparatorExtract& e) {
    return {e.block_means.data(), e.spot_scores.data(), e.spot_rows.data(), e.spot_cols.data(), nullptr,
            int(e.spot_count),    e.seeds.data(),       int(e.seed_count), e.top_map.data(),  nullptr};
}

// Wavy stripes about 20 cells apart, running along the rows; warped enough that a
// copy one stripe over does not match.
double stripes(double row, double col) {
    const double phase = 2 * std::numbers::pi * col / 20 + 2.5 * std::sin(row / 23.0) + 2.0 * std::sin((row + col) / 31.0);
    return 127 + 100 * std::sin(phase);
}

// The picture seen through `t`: what lies at p in A lies at t(p) in B.
ComparatorExtract seen_through(const Similarity& t, const HandExtractOptions& o = {}) {
    const Point inv = 1.0 / t.m;
    return hand_extract({}, [&](double r, double c) {
        const Point p = fiducial::kGridCentre + inv * (Point(r, c) - fiducial::kGridCentre - t.d);
        return stripes(p.real(), p.imag());
    }, o);
}

}  // namespace

TEST(BlockProposals, FindTheShiftOrTheTurnAndZoomBetweenTwoViews) {
    const ComparatorExtract a = seen_through(Similarity{});
    struct Case {
        const char* what;
        Similarity t;
    };
    const Case cases[] = {
        {"shift", Similarity{Point(1, 0), Point(8, -12)}},
        {"turn, zoom and shift", Similarity{std::polar(1.05, 0.07), Point(4, 6)}},
        {"turn the other way, shrink", Similarity{std::polar(0.95, -0.06), Point(-6, 2)}},
    };
    for (const Case& c : cases) {
        // Blotches masked in B, as highlights would be.
        HandExtractOptions o;
        o.masked = {{40, 40, 90, 120}, {180, 150, 230, 210}};
        const ComparatorExtract b = seen_through(c.t, o);
        const fiducial::BlockProposals found = fiducial::block_proposals(view(a), view(b), {});
        ASSERT_GT(found.count, 0) << c.what;
        // The proposal the block means agree with best is the true one, within a couple of
        // cells, 2.5 degrees and 3 % (the comparator settles the rest on the blocks).
        int best = 0;
        double best_r = -2;
        for (int i = 0; i < found.count; ++i) {
            const double r = fiducial::block_correlation(view(a), view(b), found.best[size_t(i)].transform).r;
            if (r > best_r) best_r = r, best = i;
        }
        const Similarity& t = found.best[size_t(best)].transform;
        EXPECT_GT(best_r, 0.6) << c.what;
        EXPECT_NEAR(std::abs(t.m), std::abs(c.t.m), 0.03) << c.what;
        EXPECT_NEAR(std::arg(t.m), std::arg(c.t.m), 0.045) << c.what;
        EXPECT_LT(std::abs(t.d - c.t.d), 3.0) << c.what << ": " << t.d;
    }
}

TEST(BlockProposals, NothingWhereNothingCanBeCompared) {
    const ComparatorExtract a = seen_through(Similarity{});
    HandExtractOptions all_masked;
    all_masked.masked = {{1, 1, 256, 256}};
    const ComparatorExtract hidden = seen_through(Similarity{}, all_masked);
    const ComparatorExtract flat = hand_extract({}, [](double, double) { return 100.0; });
    EXPECT_EQ(fiducial::block_proposals(view(a), view(hidden), {}).count, 0);
    EXPECT_EQ(fiducial::block_proposals(view(hidden), view(a), {}).count, 0);
    EXPECT_EQ(fiducial::block_proposals(view(a), view(flat), {}).count, 0);
}

TEST(BlockSpectrum, AnExtractChangedInPlaceIsTransformedAfresh) {
    ComparatorExtract e = seen_through(Similarity{});
    const double before = fiducial::block_spectrum(e.block_means.data()).sum_squares;
    EXPECT_GT(before, 0);
    for (Long& v : e.block_means) v = v / 2;  // same address, new content
    const double after = fiducial::block_spectrum(e.block_means.data()).sum_squares;
    EXPECT_NEAR(after, before / 4, before * 0.01);
    for (Long& v : e.block_means) v = 90;
    EXPECT_EQ(fiducial::block_spectrum(e.block_means.data()).sum_squares, 0);
}
