// The dot comparator on hand-made extracts: itself scores highest, a moved copy is
// found, and what cannot be compared gives -1.
#include <gtest/gtest.h>

#include "outside/dotvane/affine.h"
#include "outside/dotvane/block_correlation.h"
#include "outside/dotvane/fiducial_compare.h"
#include "outside/dotvane/n_fiducial_dots.h"
#include "support/hand_extract.h"

using namespace tavrin;
using namespace tavrin::testing;

namespace {

double dots(const ComparatorExtract& a, const ComparatorExtract& b, Long* status = nullptr) {
    double s1 = 12345;
    const Long rc = N_FIDUCIAL_DOTS(a.block_means.data(), a.spot_scores.data(), a.spot_rows.data(), a.spot_cols.data(),
                                    &a.spot_count, b.block_means.data(), b.spot_scores.data(), b.spot_rows.data(),
                                    b.spot_cols.data(), &b.spot_count, a.seeds.data(), &a.seed_count, b.top_map.data(),
                                    &s1);
    if (status) *status = rc;
    return s1;
}

fiducial::ExtractView view(const ComparatorExtract& e) {
    return {e.block_means.data(), e.spot_scores.data(), e.spot_rows.data(), e.spot_cols.data(), nullptr,
            int(e.spot_count),    e.seeds.data(),       int(e.seed_count), e.top_map.data(),  nullptr};
}

ComparatorExtract dot_extract(const std::vector<HandSpot>& spots, HandExtractOptions o = {}) {
    return hand_extract(spots, dot_picture(spots), o);
}

struct Animals : ::testing::Test {
    void SetUp() override {
        std::mt19937 rng(7);
        for (int i = 0; i < 4; ++i) patterns.push_back(random_spots(70, rng, 12));
        for (const auto& p : patterns) extracts.push_back(dot_extract(p));
    }
    std::vector<std::vector<HandSpot>> patterns;
    std::vector<ComparatorExtract> extracts;
};

}  // namespace

TEST_F(Animals, AnExtractWithItselfScoresOneAndAboveEveryOther) {
    for (size_t i = 0; i < extracts.size(); ++i) {
        const double self = dots(extracts[i], extracts[i]);
        EXPECT_NEAR(self, 1.0, 1e-9);
        for (size_t j = 0; j < extracts.size(); ++j) {
            if (i == j) continue;
            const double other = dots(extracts[i], extracts[j]);
            EXPECT_GT(other, -1.0);
            EXPECT_LT(other, 0.5) << i << " vs " << j;
        }
    }
}

TEST_F(Animals, MovedCopyIsAlignedAndScoresHigh) {
    struct Move {
        double d_row, d_col, angle, scale;
    };
    const Move moves[] = {{5, -7, 0, 1}, {-14, 12, 0, 1}, {3, 8, 0.05, 1.0}, {-6, -2, -0.04, 1.05}, {0, 16, 0.02, 0.95}};
    for (const auto& m : moves) {
        // The copy loses its five weakest spots and gains three strangers.
        auto moved = moved_spots(patterns[0], m.d_row, m.d_col, m.angle, m.scale);
        moved.resize(moved.size() - 5);
        std::mt19937 rng(99);
        for (const auto& s : random_spots(3, rng, 30)) moved.push_back({s.row, s.col, 10, 2});
        const auto b = dot_extract(moved);
        const auto s = fiducial::compare_fiducial(view(extracts[0]), view(b));
        ASSERT_TRUE(s.alignment.found);
        EXPECT_NEAR(s.alignment.transform.d.real(), m.d_row, 1.0);
        EXPECT_NEAR(s.alignment.transform.d.imag(), m.d_col, 1.0);
        EXPECT_NEAR(s.alignment.transform.angle(), m.angle, 0.01);
        EXPECT_NEAR(s.alignment.transform.scale(), m.scale, 0.01);
        EXPECT_GT(s.correlation, 0.9);
        EXPECT_GT(s.alignment.overlay.fraction(), 0.9);
        for (size_t j = 1; j < extracts.size(); ++j) EXPECT_GT(dots(extracts[0], b), dots(extracts[j], b) + 0.3);
    }
}

TEST_F(Animals, MaskedBlocksAreLeftOutOfTheCorrelation) {
    HandExtractOptions o;
    o.masked = {{1, 1, 256, 90}, {200, 150, 256, 256}};
    const auto masked = dot_extract(patterns[1], o);
    EXPECT_GT(dots(extracts[1], masked), 0.98);
    EXPECT_GT(dots(masked, extracts[1]), 0.98);
    // Everything masked in B: nothing overlaps.
    o.masked = {{1, 1, 256, 256}};
    EXPECT_EQ(dots(extracts[1], dot_extract(patterns[1], o)), -1.0);
}

TEST_F(Animals, NothingToCompareGivesMinusOne) {
    auto no_seeds = extracts[2];
    no_seeds.seed_count = 0;
    EXPECT_EQ(dots(no_seeds, extracts[2]), -1.0);

    auto no_spots = extracts[2];
    no_spots.spot_count = 0;
    EXPECT_EQ(dots(extracts[2], no_spots), -1.0);

    // Seeds naming spots the extract does not have are passed over.
    auto bad_seeds = extracts[2];
    bad_seeds.seeds.fill(150);
    EXPECT_EQ(dots(bad_seeds, extracts[3]), -1.0);

    // A flat picture has no block pattern to correlate.
    const auto flat = hand_extract(patterns[2], [](double, double) { return 120.0; });
    EXPECT_EQ(dots(flat, flat), -1.0);
}

TEST_F(Animals, CountsOutOfRangeAreRefused) {
    for (Long bad : {-1, 201}) {
        auto e = extracts[0];
        e.spot_count = bad;
        Long status = 0;
        EXPECT_EQ(dots(e, extracts[1], &status), -1.0);
        EXPECT_EQ(status, fiducial::kBadArguments);
        EXPECT_EQ(dots(extracts[1], e, &status), -1.0);
        EXPECT_EQ(status, fiducial::kBadArguments);
    }
    auto e = extracts[0];
    e.seed_count = 10;
    Long status = 0;
    EXPECT_EQ(dots(e, extracts[1], &status), -1.0);
    EXPECT_EQ(status, fiducial::kBadArguments);
}

TEST(BlockCorrelation, ShiftedPictureCorrelatesUnderItsShiftOnly) {
    std::mt19937 rng(3);
    const auto spots = random_spots(60, rng, 12);
    const auto a = hand_extract(spots, dot_picture(spots));
    const auto moved = moved_spots(spots, 6, -10);
    const auto b = hand_extract(moved, dot_picture(moved));
    fiducial::Similarity shift;
    shift.d = {6, -10};
    const auto right = fiducial::block_correlation(view(a), view(b), shift);
    const auto wrong = fiducial::block_correlation(view(a), view(b), fiducial::Similarity{});
    ASSERT_TRUE(right.valid);
    EXPECT_GT(right.r, 0.9);
    EXPECT_LT(wrong.r, 0.5);
    // The shift moves part of A off B's grid: those blocks are not compared.
    EXPECT_LT(right.pairs, 4096);
    EXPECT_GT(right.pairs, 3000);
}

// The overlay of a similarity is scanned four spots at a time where the processor
// allows, that of a general map one spot at a time; a similarity written as a general
// map must land every spot on the same cell, with and without types and a bottom map,
// masked blocks, spots pushed off the grid, and spot counts that leave a remainder.
TEST(SpotOverlay, FourSpotsAtATimeLandWhereOneAtATimeDoes) {
    std::mt19937 rng(11);
    HandExtractOptions o;
    o.stripes = true;
    o.masked = {{1, 1, 80, 256}, {200, 120, 256, 200}};
    const auto spots_a = random_spots(63, rng, 10, true);
    const auto spots_b = random_spots(70, rng, 10, true);
    ComparatorExtract a = hand_extract(spots_a, dot_picture(spots_a), o);
    const ComparatorExtract b = hand_extract(spots_b, dot_picture(spots_b), o);
    std::uniform_real_distribution<double> shift(-60, 60), turn(-0.3, 0.3), scale(0.8, 1.25);
    int hits = 0;
    for (const int count : {int(a.spot_count), 62, 61, 3}) {
        a.spot_count = count;
        for (const bool typed : {true, false}) {
            fiducial::ExtractView va = view(a), vb = view(b);
            if (typed) va.spot_types = a.spot_types.data(), vb.bot_map = b.bot_map.data();
            for (int k = 0; k < 40; ++k) {
                const fiducial::Similarity t{std::polar(scale(rng), turn(rng)), fiducial::Point(shift(rng), shift(rng))};
                for (const double floor : {-1.0, 40.0}) {
                    const fiducial::Overlay four = fiducial::spot_overlay(va, vb, t, floor);
                    const fiducial::Overlay one = fiducial::spot_overlay(va, vb, fiducial::Affine::of(t));
                    if (!four.complete) continue;  // stopped early: nothing of it is used
                    EXPECT_EQ(four.hit, one.hit);
                    EXPECT_EQ(four.total, one.total);
                    EXPECT_EQ(four.counted, one.counted);
                    hits += one.hit > 0;
                }
            }
        }
    }
    EXPECT_GT(hits, 20);  // the maps were read, not only the masks
}
