/*
 * Tests the dark and light dot candidate searches and the dots stage built on them. A cell becomes
 * a candidate by comparing its z-score, taken from the given mean and standard deviation, with
 * -0.9. The searches skip the outer rows and columns and keep at most kMaxDotCandidates, best
 * first. The stage merges nearby candidates, scales scores tenfold and caps what is kept and
 * shown.
 */
#include <gtest/gtest.h>

#include "pattern/dot_spots.h"
#include "pattern/spot_stage.h"
#include "spot_fixtures.h"

using namespace tavrin;

namespace {

// Linear scan of the 1-based table for a spot at exactly this cell.
bool has_spot(const SpotTable& t, int row, int col) {
    for (int k = 1; k <= t.spot_count; ++k)
        if (t[k].row == row && t[k].col == col) return true;
    return false;
}

}  // namespace

TEST(DotSpots, ThresholdIsMinusPointNineBothWays) {
    // mean 100, sd 10: a value of 91 is z = -0.9 exactly.
    Grid<Single> dark(kGridSize, kGridSize, 100.0f);
    dark(50, 50) = 91.0f;
    dark(60, 60) = 90.0f;
    SpotTable t;
    // Only 90 (z = -1) is kept: a value on the threshold itself does not qualify.
    find_dark_dots(dark, 100.0, 10.0, t);
    ASSERT_EQ(t.spot_count, 1);
    EXPECT_TRUE(has_spot(t, 60, 60));
    EXPECT_FLOAT_EQ(t[1].score, 1.0f);  // -z
    EXPECT_FLOAT_EQ(t[1].type, 2.0f);

    Grid<Single> light(kGridSize, kGridSize, 80.0f);  // z = -2: no candidates
    light(50, 50) = 91.0f;
    light(60, 60) = 95.0f;  // z = -0.5, above the same -0.9
    // Light scores are the z-score itself, here -0.5, where dark scores are -z.
    find_light_dots(light, 100.0, 10.0, t);
    ASSERT_EQ(t.spot_count, 1);
    EXPECT_TRUE(has_spot(t, 60, 60));
    EXPECT_FLOAT_EQ(t[1].score, -0.5f);
}

TEST(DotSpots, FlatPatchGivesACandidateAtEveryCellAndTheMergeJoinsThem) {
    Grid<Single> g(kGridSize, kGridSize, 100.0f);
    for (int r = 50; r <= 52; ++r)
        for (int c = 50; c <= 52; ++c) g(r, c) = 80.0f;
    SpotTable t;
    // All nine cells of equal value 80 become candidates, so a tie with a neighbour does not rule
    // a cell out.
    find_dark_dots(g, 100.0, 10.0, t);
    EXPECT_EQ(t.spot_count, 9);

    Settings settings;
    settings.pattern = "black_dots";
    Grid<Single> distance(kGridSize, kGridSize, 100.0f);
    Grid<Integer> mask(kGridSize, kGridSize, 0);
    const DotStage stage = dots({g, 100.0, 10.0, distance, mask, 12}, settings, t);
    EXPECT_EQ(stage.candidates, 9);
    ASSERT_EQ(t.spot_count, 1);
    EXPECT_NEAR(t[1].row, 51, 1.0);
    EXPECT_NEAR(t[1].col, 51, 1.0);
    EXPECT_FLOAT_EQ(t[1].score, 20.0f);  // z = -2, negated, times 10
}

TEST(DotSpots, NothingOnTheOuterRowsAndColumns) {
    Grid<Single> g(kGridSize, kGridSize, 100.0f);
    g(1, 50) = g(256, 80) = g(50, 1) = g(90, 256) = 0.0f;
    SpotTable t;
    find_dark_dots(g, 100.0, 10.0, t);
    EXPECT_EQ(t.spot_count, 0);
}

TEST(DotSpots, KeepsThe199DarkestInOrder) {
    Grid<Single> g(kGridSize, kGridSize, 100.0f);
    int k = 0;
    // Up to 300 dots, 3 apart, valued 50 to 87.375, all below the threshold value 91; only the 199
    // lowest survive, sorted darkest first, so entry 199 holds k = 198.
    for (int r = 3; r <= 250 && k < 300; r += 3)
        for (int c = 3; c <= 250 && k < 300; c += 3, ++k) g(r, c) = 50.0f + 0.125f * Single(k);
    SpotTable t;
    find_dark_dots(g, 100.0, 10.0, t);
    ASSERT_EQ(t.spot_count, kMaxDotCandidates);
    EXPECT_FLOAT_EQ(t[1].score, 5.0f);  // the darkest, value 50
    EXPECT_FLOAT_EQ(t[199].score, Single(-(50.0 + 0.125 * 198 - 100.0) / 10.0));
}

TEST(DotSpots, StageKeepsAHundredDotsScoredTenfold) {
    Grid<Single> g(kGridSize, kGridSize, 100.0f);
    int k = 0;
    // Rows and columns 10..238 give 20 by 20 = 400 dots, and k % 150 repeats values; the darkest
    // value, 50, has z = -5 and is scored 50 after the tenfold scaling.
    for (int r = 10; r <= 246; r += 12)  // 12 apart: nothing merges
        for (int c = 10; c <= 246; c += 12, ++k) g(r, c) = 50.0f + 0.125f * Single(k % 150);
    Settings settings;
    settings.pattern = "black_dots";
    settings.show_n_spots = 40;
    Grid<Single> distance(kGridSize, kGridSize, 100.0f);
    Grid<Integer> mask(kGridSize, kGridSize, 0);
    SpotTable t;
    const DotStage stage = dots({g, 100.0, 10.0, distance, mask, 12}, settings, t);
    EXPECT_EQ(stage.candidates, kMaxDotCandidates);
    EXPECT_EQ(t.spot_count, SpotTable::kMaxKept);
    EXPECT_FLOAT_EQ(t[1].score, 50.0f);
    EXPECT_EQ(stage.shown, 40);
    EXPECT_EQ(spot_count_caption(stage.shown), "# spots = 40");
}

TEST(DotSpots, FlatResponseGivesNoDots) {
    Grid<Single> g(kGridSize, kGridSize, 100.0f);
    Grid<Single> distance(kGridSize, kGridSize, 100.0f);
    Grid<Integer> mask(kGridSize, kGridSize, 0);
    Settings settings;
    settings.pattern = "white_dots";
    SpotTable t;
    t.spot_count = 5;
    // A zero standard deviation flags a flat response and empties the table, even though it held 5
    // spots.
    const DotStage stage = dots({g, 100.0, 0.0, distance, mask, 12}, settings, t);
    EXPECT_TRUE(stage.flat_response);
    EXPECT_EQ(t.spot_count, 0);
}
