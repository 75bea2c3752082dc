/*
 * Checks the merging of nearby spots: neardist finds a spot's closest neighbour, merge_close_spots
 * averages pairs closer than a critical distance over as many rounds as needed, scales scores
 * tenfold and keeps the hundred best, and sort_spots_by_score orders rows by descending score. The
 * cases pin the exclusive threshold, the averaging, repeated rounds and sort stability.
 */
#include <gtest/gtest.h>

#include <vector>

#include "pattern/spot_merge.h"

using namespace tavrin;

namespace {

struct Row {
    Single score, row, col, type;
};

SpotTable table_of(const std::vector<Row>& rows) {
    SpotTable t;
    for (const Row& r : rows) {
        ++t.spot_count;
        t[t.spot_count] = {r.score, r.row, r.col, r.type, 0};
    }
    return t;
}

}  // namespace

TEST(NearDist, NearestOtherSpotLowerNumberOnTies) {
    const SpotTable t = table_of({{1, 100, 100, 2}, {1, 100, 105, 2}, {1, 100, 95, 2}});
    int ind = -7;
    // Spot 1 lies at distance 0 from the query point but is not returned; of the other two, both 5
    // away, the lower number is reported.
    EXPECT_FLOAT_EQ(neardist(t, 3, 100, 100, 1, ind), 5.0f);
    EXPECT_EQ(ind, 2);  // spots 2 and 3 lie 5 away: the lower number wins
    ind = -7;
    EXPECT_FLOAT_EQ(neardist(t, 1, 100, 100, 1, ind), kNoNeighbourDistance);
    EXPECT_EQ(ind, -7);  // no other spot: left as it was
}

TEST(MergeCloseSpots, CriticalDistanceIsExclusive) {
    struct Case {
        Single gap;
        int merged_count;
    };
    // A gap of exactly 9 leaves both spots apart; 8.99 merges them into one.
    for (const Case k : {Case{9.0f, 2}, Case{8.99f, 1}}) {
        SpotTable t = table_of({{1, 50, 50, 1}, {1, 50, 50 + k.gap, 1}});
        merge_close_spots(t, 9.0f);
        EXPECT_EQ(t.spot_count, k.merged_count) << k.gap;
    }
}

TEST(MergeCloseSpots, MergedSpotsAverageEveryColumnButTheExclusionFlag) {
    struct Case {
        Single type_a, type_b, merged_type;
    };
    for (const Case k : {Case{1, 3, 2}, Case{1, 2, 1.5f}}) {
        SpotTable t = table_of({{2, 40, 60, k.type_a}, {1, 44, 63, k.type_b}});
        t[1].excluded = -1;
        merge_close_spots(t, 9.0f);
        ASSERT_EQ(t.spot_count, 1);
        // Type is the plain mean of the pair: 1 and 3 give 2, 1 and 2 give 1.5.
        EXPECT_FLOAT_EQ(t[1].type, k.merged_type);
        EXPECT_FLOAT_EQ(t[1].score, 15.0f);  // (2 + 1) / 2, times 10
        EXPECT_FLOAT_EQ(t[1].row, 42.0f);
        EXPECT_FLOAT_EQ(t[1].col, 61.5f);
        EXPECT_EQ(t[1].excluded, -1);  // stays with its row
    }
}

TEST(MergeCloseSpots, ThreeInARowMergeOverTwoRounds) {
    SpotTable t = table_of({{3, 50, 100, 2}, {2, 50, 105, 2}, {1, 50, 110, 2}});
    merge_close_spots(t, 9.0f);
    ASSERT_EQ(t.spot_count, 1);
    // Round one: 1 and 2 into column 102.5, 3 alone; round two: 7.5 apart, merged.
    EXPECT_FLOAT_EQ(t[1].col, 106.25f);
    // The tenfold factor applies only once at the end: the round-one score 2.5 averages with 1 to
    // 1.75, stored as 17.5.
    EXPECT_FLOAT_EQ(t[1].score, 10.0f * (2.5f + 1.0f) / 2.0f);
}

TEST(MergeCloseSpots, SingleSpotKeepsItsValuesAndScoresTenfold) {
    SpotTable t = table_of({{0.75f, 30, 40, 3}});
    merge_close_spots(t, 1e9f);  // even a huge critical distance has nothing to merge with
    ASSERT_EQ(t.spot_count, 1);
    EXPECT_FLOAT_EQ(t[1].score, 7.5f);
    EXPECT_FLOAT_EQ(t[1].row, 30);
    EXPECT_FLOAT_EQ(t[1].col, 40);
    EXPECT_FLOAT_EQ(t[1].type, 3);
}

TEST(MergeCloseSpots, KeepsTheHundredBestSortedStably) {
    std::vector<Row> rows;
    for (int k = 0; k < 150; ++k)  // 20 apart: nothing merges
        rows.push_back({Single(k % 75), Single(20 + 20 * (k / 12)), Single(20 + 20 * (k % 12)), 2});
    SpotTable t = table_of(rows);
    merge_close_spots(t, 9.0f);
    ASSERT_EQ(t.spot_count, 100);
    // The two 74s are k = 74 at row 140 and k = 149 at row 260, so the earlier row must stay
    // first.
    EXPECT_FLOAT_EQ(t[1].score, 740.0f);
    EXPECT_FLOAT_EQ(t[2].score, 740.0f);
    EXPECT_LT(t[1].row * 1000 + t[1].col, t[2].row * 1000 + t[2].col);  // equal scores keep their order
    EXPECT_FLOAT_EQ(t[100].score, 250.0f);                               // scores 74 .. 25, twice each
    for (int k = 2; k <= 100; ++k) ASSERT_GE(t[k - 1].score, t[k].score);
}

TEST(SortSpots, StableDescendingMovingFourColumns) {
    SpotTable t = table_of({{1, 1, 1, 1}, {3, 2, 2, 2}, {1, 3, 3, 3}, {2, 4, 4, 1}});
    t[1].excluded = -1;
    // Scores 3, 2, 1, 1 put old rows 2, 4, 1, 3 in order, the two 1s keeping their order; the
    // exclusion flag stays at position 1 instead of moving with its score.
    sort_spots_by_score(t, 4);
    const Single rows[] = {2, 4, 1, 3};
    for (int k = 1; k <= 4; ++k) EXPECT_FLOAT_EQ(t[k].row, rows[k - 1]);
    EXPECT_EQ(t[1].excluded, -1);
    EXPECT_EQ(t[3].excluded, 0);
}
