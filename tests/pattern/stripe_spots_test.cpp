/*
 * Tests find_stripe_spots. The spots it finds start from the end and junction points of a one-cell
 * skeleton, and each is scored from the response map. spots_of builds a response of 100 with
 * skeleton cells raised to 120, marks ends and junctions inside an open area, runs the finder with
 * mean 100 and sd 10, and returns the spots sorted by row. The cases cover the edge band, the type
 * given by side balance, the sign of the score, join-only seeding, a skeleton with no ends or
 * junctions, and the bounded, sorted table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pattern/stripe_spots.h"
#include "spot_fixtures.h"

using namespace tavrin;
using tavrin::testing::draw;
using tavrin::testing::OpenArea;

namespace {

// One table row reduced to the fields the tests check, with row and column turned into ints.
struct Found {
    int row, col;
    Single type, score;
    bool operator==(const Found&) const = default;
};

// Spots of a skeleton on a response of 100 (mean 100, sd 10) with its line cells at 120.
std::vector<Found> spots_of(const Grid<Byte>& image, StripeSpotOptions options = {}, StripeSpotScan* scan = nullptr) {
    OpenArea open;
    Grid<Single> response(kGridSize, kGridSize, 100.0f);
    for (size_t i = 0; i < image.size(); ++i)
        if (image.data()[i]) response.data()[i] = 120.0f;
    const SkeletonPoints points = mark_ends_and_junctions(image, open.area());
    SpotTable table;
    // Mean 100 and sd 10 give a region made of line cells at 120 the score (120 - 100) / 10 = 2.
    const StripeSpotScan s = find_stripe_spots(image, points, response, 100.0, 10.0, open.area(), options, table);
    if (scan) *scan = s;
    std::vector<Found> out;
    for (int k = 1; k <= table.spot_count; ++k)
        out.push_back({int(table[k].row), int(table[k].col), table[k].type, table[k].score});
    // The sort uses rows alone, so spots that share a row come out in no fixed order. The
    // left_right case below therefore picks its spot by column.
    std::sort(out.begin(), out.end(), [](const Found& a, const Found& b) { return a.row < b.row; });
    return out;
}

// Marks the rows from from_row to to_row inclusive in one column, column 100 unless another is
// given.
Grid<Byte> vertical_line(int from_row, int to_row, int col = 100) {
    Grid<Byte> image(kGridSize, kGridSize, 0);
    for (int r = from_row; r <= to_row; ++r) image(r, col) = 1;
    return image;
}

}  // namespace

TEST(StripeSpots, EdgeBandRejectsStripesRunningOutTowardsTheEdge) {
    struct Case {
        const char* name;
        int from, to;
        std::vector<int> kept_rows;
    };
    // The band holds row 20 but not row 24. An end inside the band is dropped when its line runs
    // inward from it: the line from 20 down to 40 drops the end at 20, and the line from 13 to 20
    // drops the end at 13. An end is kept when its line runs from it out towards the edge, as at
    // 20 in the second case and at 216 at the bottom.
    const std::vector<Case> cases = {
        {"row 20, line below it: cut off by the edge", 20, 40, {40}},
        {"row 20, line above it: an end", 13, 20, {20}},
        {"row 24 is out of the band", 24, 44, {24, 44}},
        {"bottom band mirrors the top", 216, 236, {216}},
    };
    for (const Case& k : cases) {
        std::vector<int> rows;
        for (const Found& f : spots_of(vertical_line(k.from, k.to))) rows.push_back(f.row);
        EXPECT_EQ(rows, k.kept_rows) << k.name;
    }
}

TEST(StripeSpots, SideBalanceGivesTheType) {
    struct Case {
        int length;  // cells beyond the end point: the balance is +length and -length
        bool all_green;
        Single top_type, bottom_type;
    };
    // A length of 6 gives the top end type 1 (balance +6) and the bottom end type 3 (balance -6).
    // A length of 5 gives type 2 at both ends, and all_green makes both type 2 even at length 6.
    for (const Case k : {Case{6, false, 1, 3}, Case{5, false, 2, 2}, Case{6, true, 2, 2}}) {
        StripeSpotOptions options;
        options.all_green = k.all_green;
        const std::vector<Found> found = spots_of(vertical_line(100, 100 + k.length), options);
        ASSERT_EQ(found.size(), 2u);
        EXPECT_EQ(found[0].type, k.top_type) << k.length;
        EXPECT_EQ(found[1].type, k.bottom_type) << k.length;
    }
    // With left_right the balance runs along the columns.
    Grid<Byte> row_line(kGridSize, kGridSize, 0);
    for (int c = 100; c <= 106; ++c) row_line(100, c) = 1;
    StripeSpotOptions options;
    options.left_right = true;
    const std::vector<Found> found = spots_of(row_line, options);
    ASSERT_EQ(found.size(), 2u);
    // On a horizontal line the left end, at column 100, takes type 1, just as the top end does on
    // a vertical line.
    EXPECT_EQ(found[0].col == 100 ? found[0].type : found[1].type, 1);
}

TEST(StripeSpots, ScoreIsTheStandardisedRegionMeanNegatedForDarkStripes) {
    const Grid<Byte> line = vertical_line(100, 104);
    EXPECT_FLOAT_EQ(spots_of(line)[0].score, 2.0f);  // (120 - 100) / 10
    StripeSpotOptions black;
    black.black = true;
    EXPECT_FLOAT_EQ(spots_of(line, black)[0].score, -2.0f);
}

TEST(StripeSpots, JoinOnlySeedsAtJunctionsAlone) {
    Grid<Byte> image(kGridSize, kGridSize, 0);
    // Draws a T: row 50 holds columns 50..56, and column 53 holds rows 51..54. Its ends are
    // (50,50), (50,56) and (54,53).
    draw(image, 50, 50, {"#######", "...#...", "...#...", "...#...", "...#..."});  // a T
    StripeSpotOptions join;
    join.join_only = true;
    const std::vector<Found> joined = spots_of(image, join);
    ASSERT_FALSE(joined.empty());
    OpenArea open;
    const SkeletonPoints points = mark_ends_and_junctions(image, open.area());
    // Under join_only every spot lies on a marked junction cell.
    for (const Found& f : joined) EXPECT_EQ(points.junctions(f.row, f.col), 1);
    // Without it the three ends seed too; a seed's 3 by 3 block seeds nothing more.
    std::vector<std::pair<int, int>> cells;
    for (const Found& f : spots_of(image)) cells.push_back({f.row, f.col});
    std::sort(cells.begin(), cells.end());
    // The three ends plus two cells beside the T's joint. No two of these cells share a 3 by 3
    // block.
    const std::vector<std::pair<int, int>> expect = {{50, 50}, {50, 52}, {50, 54}, {50, 56}, {54, 53}};
    EXPECT_EQ(cells, expect);
}

TEST(StripeSpots, SkeletonWithoutEndsOrJunctionsGivesNoSpots) {
    Grid<Byte> image(kGridSize, kGridSize, 0);
    draw(image, 100, 100, {".###.", "#...#", "#...#", "#...#", ".###."});  // a closed ring
    // A closed ring has no end or junction to seed from.
    EXPECT_TRUE(spots_of(image).empty());
}

TEST(StripeSpots, TableKeepsItsThousandBestRows) {
    // Thousands of two-cell segments, each seeding one spot, with varied responses.
    OpenArea open;
    Grid<Byte> image(kGridSize, kGridSize, 0);
    Grid<Single> response(kGridSize, kGridSize, 0.0f);
    double best = -1e9;
    int segments = 0;
    // 116 rows by 77 columns gives 8932 segments. A one-cell gap separates each from the next in
    // both directions, so each segment stands alone.
    for (int r = 13; r <= 243; r += 2)
        for (int c = 13; c <= 241; c += 3) {
            image(r, c) = image(r, c + 1) = 1;
            response(r, c) = Single((r * 31 + c * 17) % 200);
            response(r, c + 1) = Single((r * 7 + c * 3) % 50);
            // With mean 0 and sd 1, a segment's score is the plain mean of its two cells. best
            // keeps the highest such mean.
            best = std::max(best, (double(response(r, c)) + response(r, c + 1)) / 2);
            ++segments;
        }
    const SkeletonPoints points = mark_ends_and_junctions(image, open.area());
    SpotTable table;
    int pumps = 0;
    const StripeSpotScan scan = find_stripe_spots(image, points, response, 0.0, 1.0, open.area(), {}, table,
                                                  [&] { ++pumps; });
    // The whole scan calls the pump once.
    EXPECT_EQ(pumps, 1);
    EXPECT_EQ(scan.accepted, segments);
    ASSERT_GT(segments, SpotTable::kCapacity);
    EXPECT_EQ(table.spot_count, SpotTable::kCapacity);
    // Every segment is accepted; the table keeps kCapacity of them and counts the rest as dropped.
    EXPECT_EQ(scan.dropped, segments - SpotTable::kCapacity);
    EXPECT_FLOAT_EQ(table[1].score, Single(best));
    for (int k = 2; k <= table.spot_count; ++k) ASSERT_GE(table[k - 1].score, table[k].score);
}
