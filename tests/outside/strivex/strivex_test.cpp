// The stripe comparator: spot types choose the map, score 2 is the overlay and scores
// an extract with itself highest; failures give -1 and 0.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>

#include "outside/dotvane/fiducial_layout.h"
#include "outside/strivex/n_fiducial_stripe.h"
#include "support/hand_extract.h"

using namespace tavrin;
using namespace tavrin::testing;

namespace {

struct Scores {
    Long status = 99;
    double s1 = 12345, s2 = 12345;
};

Scores stripe(const ComparatorExtract& a, const ComparatorExtract& b) {
    Scores s;
    s.status = N_FIDUCIAL_STRIPE(a.block_means.data(), a.spot_scores.data(), a.spot_rows.data(), a.spot_cols.data(),
                                 a.spot_types.data(), &a.spot_count, b.block_means.data(), b.spot_scores.data(),
                                 b.spot_rows.data(), b.spot_cols.data(), b.spot_types.data(), &b.spot_count,
                                 a.seeds.data(), &a.seed_count, b.top_map.data(), b.bot_map.data(), &s.s1, &s.s2);
    return s;
}

ComparatorExtract stripe_extract(const std::vector<HandSpot>& spots) {
    HandExtractOptions o;
    o.stripes = true;
    o.seed_sets = 9;
    return hand_extract(spots, dot_picture(spots), o);
}

}  // namespace

TEST(Strivex, ItselfHighestMovedCopyFoundOthersLow) {
    std::mt19937 rng(11);
    std::vector<std::vector<HandSpot>> patterns;
    std::vector<ComparatorExtract> extracts;
    for (int i = 0; i < 4; ++i) {
        patterns.push_back(random_spots(80, rng, 10, true));
        extracts.push_back(stripe_extract(patterns.back()));
    }
    const Scores self = stripe(extracts[0], extracts[0]);
    EXPECT_EQ(self.status, fiducial::kCompared);
    EXPECT_NEAR(self.s1, 1.0, 1e-9);
    EXPECT_GT(self.s2, 0.95);
    EXPECT_LT(self.s2, 1.0);

    const auto moved = stripe_extract(moved_spots(patterns[0], -9, 11, 0.03, 1.02));
    const Scores same = stripe(extracts[0], moved);
    EXPECT_GT(same.s1, 0.9);
    EXPECT_GT(same.s2, 0.85);
    EXPECT_LE(same.s2, self.s2);
    for (int j = 1; j < 4; ++j) {
        const Scores other = stripe(extracts[size_t(j)], moved);
        EXPECT_GT(other.s2, 0.0);
        EXPECT_LT(other.s2, 0.6);
        EXPECT_LT(other.s1, 0.5);
    }
}

TEST(Strivex, SpotsMustLandOnTheMapOfTheirType) {
    std::mt19937 rng(5);
    auto spots = random_spots(60, rng, 12, true);
    for (auto& s : spots) s.type = 1;
    const auto a = stripe_extract(spots);
    // The same places, all of the other side: B paints only its bottom map.
    auto flipped = spots;
    for (auto& s : flipped) s.type = 3;
    const auto b = stripe_extract(flipped);
    // Type 2 in B paints both maps, so every type 1 spot of A finds its disc again.
    auto both = spots;
    for (auto& s : both) s.type = 2;
    const auto c = stripe_extract(both);
    EXPECT_GT(stripe(a, c).s2, 0.95);
    EXPECT_LT(stripe(a, b).s2, 0.5);
}

TEST(Strivex, NothingToCompareGivesNoScores) {
    std::mt19937 rng(2);
    const auto e = stripe_extract(random_spots(50, rng, 12, true));
    auto no_seeds = e;
    no_seeds.seed_count = 0;
    const Scores a = stripe(no_seeds, e);
    EXPECT_EQ(a.status, fiducial::kCompared);
    EXPECT_EQ(a.s1, -1.0);
    EXPECT_EQ(a.s2, 0.0);

    auto too_many = e;
    too_many.spot_count = 201;
    const Scores b = stripe(too_many, e);
    EXPECT_EQ(b.status, fiducial::kBadArguments);
    EXPECT_EQ(b.s1, -1.0);
    EXPECT_EQ(b.s2, 0.0);
}

// Stripe ends and forks repeat poorly between sightings. Here B's spots are drawn
// afresh, so the seed triangles lead nowhere, and B is turned, zoomed, shifted and
// partly masked: the block means must carry the alignment on their own.
TEST(Strivex, TurnedAndZoomedStripesAreAlignedByTheirBlocks) {
    auto stripes = [](double warp) {
        return [warp](double row, double col) {
            const double phase = 2 * M_PI * col / 20 + 2.5 * std::sin(row / 23.0 + warp) + 2.0 * std::sin((row + col) / 31.0);
            return 127 + 100 * std::sin(phase);
        };
    };
    auto seen_through = [](const std::function<double(double, double)>& picture, std::complex<double> m,
                           std::complex<double> d) {
        return [=](double r, double c) {
            const std::complex<double> centre(128.5, 128.5);
            const std::complex<double> p = centre + (std::complex<double>(r, c) - centre - d) / m;
            return picture(p.real(), p.imag());
        };
    };
    std::mt19937 rng(5);
    HandExtractOptions o;
    o.stripes = true;
    o.seed_sets = 9;
    const ComparatorExtract a = hand_extract(random_spots(60, rng, 10, true), stripes(0), o);
    const ComparatorExtract other = hand_extract(random_spots(60, rng, 10, true), stripes(2.0), o);
    o.masked = {{40, 40, 90, 120}, {180, 150, 230, 210}};
    for (const auto& [m, d] : {std::pair{std::polar(1.05, 0.07), std::complex<double>(4, 6)},
                               std::pair{std::polar(0.95, -0.06), std::complex<double>(-6, 2)}}) {
        const ComparatorExtract b = hand_extract(random_spots(60, rng, 10, true), seen_through(stripes(0), m, d), o);
        const Scores same = stripe(a, b);
        EXPECT_EQ(same.status, fiducial::kCompared);
        EXPECT_GT(same.s1, 0.85) << m;
        EXPECT_LT(stripe(other, b).s1, same.s1 - 0.3) << m;
    }
}

// The comparator keeps what it prepares from an extract (details, spectra) between calls,
// found again by address and checked once per comparison. A library batch reuses its
// arrays: an extract overwritten in place must be scored as a new one, as A and as B.
TEST(Strivex, AnExtractOverwrittenInPlaceIsScoredAfresh) {
    std::mt19937 rng(5);
    const auto pattern = random_spots(80, rng, 10, true);
    const ComparatorExtract a = stripe_extract(pattern);
    const ComparatorExtract moved = stripe_extract(moved_spots(pattern, 6, -8, 0.02, 1.0));
    const ComparatorExtract other = stripe_extract(random_spots(80, rng, 10, true));
    ComparatorExtract slot = moved;
    const Scores first = stripe(a, slot);
    stripe(slot, a);
    EXPECT_GT(first.s1, 0.9);
    const Long* const means = slot.block_means.data();
    slot = other;  // same arrays, new content
    ASSERT_EQ(slot.block_means.data(), means);
    const Scores b_side = stripe(a, slot), fresh_b = stripe(a, other);
    EXPECT_EQ(b_side.s1, fresh_b.s1);
    EXPECT_EQ(b_side.s2, fresh_b.s2);
    EXPECT_LT(b_side.s1, 0.5);
    const Scores a_side = stripe(slot, a), fresh_a = stripe(other, a);
    EXPECT_EQ(a_side.s1, fresh_a.s1);
    EXPECT_EQ(a_side.s2, fresh_a.s2);
}
