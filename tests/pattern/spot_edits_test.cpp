#include <gtest/gtest.h>

#include "pattern/seed_triangles.h"
#include "pattern/spot_edits.h"

namespace {

using namespace tavrin;

// Five spots, scores 50..10, on a diagonal; the first three counted.
SpotTable five_spots() {
    SpotTable t;
    for (int k = 1; k <= 5; ++k) t[++t.spot_count] = Spot{60.0f - 10 * k, 20.0f * k, 20.0f * k, 1, 0};
    return t;
}

TEST(NearestSpot, WithinReachAndFirstOfEquals) {
    const SpotTable t = five_spots();
    EXPECT_EQ(nearest_counted_spot(t, 3, 41, 39), 2);
    EXPECT_EQ(nearest_counted_spot(t, 3, 30, 30), 1);  // equally far from 1 and 2
    EXPECT_EQ(nearest_counted_spot(t, 3, 160, 60), 0) << "exactly 100 away from spot 3 is out of reach";
    EXPECT_EQ(nearest_counted_spot(t, 3, 159.9f, 60), 3);
    EXPECT_EQ(nearest_counted_spot(t, 0, 20, 20), 0);
}

TEST(AddSpot, InsertsAfterTheCountedSpots) {
    SpotTable t = five_spots();
    t[4].excluded = kSeedExcluded;
    const int v = add_spot(t, 3, 7.5f, 9.25f, added_spot_type(1));
    EXPECT_EQ(v, 4);
    EXPECT_EQ(t.spot_count, 6);
    EXPECT_EQ(t[4].row, 9.25f);
    EXPECT_EQ(t[4].col, 7.5f);
    EXPECT_EQ(t[4].type, 3);
    EXPECT_EQ(t[4].score, 20);  // the displaced hidden spot's score
    EXPECT_EQ(t[4].excluded, 0);
    EXPECT_EQ(t[5].row, 80);  // old row 4 moved down with its flag
    EXPECT_EQ(t[5].excluded, kSeedExcluded);
    EXPECT_EQ(t[6].row, 100);
}

TEST(AddSpot, ScoreAndTypeWithNoHiddenSpot) {
    SpotTable t = five_spots();
    t[6].score = 999;  // left over beyond the table
    EXPECT_EQ(add_spot(t, 5, 1, 1, added_spot_type(0)), 6);
    EXPECT_EQ(t[6].score, 10);  // the weakest counted spot's
    EXPECT_EQ(t[6].type, 1);
    SpotTable empty;
    empty[1].score = 999;
    EXPECT_EQ(add_spot(empty, 0, 1, 1, added_spot_type(3)), 1);  // Shift with Ctrl adds type 1
    EXPECT_EQ(empty[1].score, 0);
    EXPECT_EQ(empty[1].type, 1);
    SpotTable full;
    full.spot_count = SpotTable::kCapacity;
    EXPECT_EQ(add_spot(full, 10, 1, 1, AddedSpotType::Dark), -1);
    EXPECT_EQ(full.spot_count, SpotTable::kCapacity);
}

TEST(DeleteSpot, RemovesTheNearestCountedSpot) {
    SpotTable t = five_spots();
    t[3].excluded = kSeedExcluded;
    EXPECT_EQ(delete_spot(t, 3, 41, 41), 2);
    EXPECT_EQ(t.spot_count, 4);
    EXPECT_EQ(t[2].row, 60);
    EXPECT_EQ(t[2].excluded, kSeedExcluded);  // the flag went up with its spot
    EXPECT_EQ(t[4].row, 100);
    EXPECT_EQ(delete_spot(t, 2, 250, 250), 2);  // nothing within reach
    EXPECT_EQ(t.spot_count, 4);
}

TEST(ExcludeSpot, FlagsOnlyTheNearestCountedSpot) {
    SpotTable t = five_spots();
    EXPECT_EQ(exclude_spot_from_seeds(t, 3, 58, 61), 3);
    EXPECT_EQ(t[3].excluded, kSeedExcluded);
    EXPECT_EQ(exclude_spot_from_seeds(t, 3, 250, 250), 0);
    clear_seed_exclusions(t);
    EXPECT_EQ(t[3].excluded, 0);
}

}  // namespace
