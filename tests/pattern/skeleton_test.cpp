#include <gtest/gtest.h>

#include "pattern/skeleton.h"
#include "spot_fixtures.h"

using namespace tavrin;
using tavrin::testing::count_set;
using tavrin::testing::cut;
using tavrin::testing::draw;
using tavrin::testing::OpenArea;

namespace {

std::vector<std::string> thinned(const std::vector<std::string>& shape) {
    Grid<Byte> image(kGridSize, kGridSize, 0);
    draw(image, 100, 100, shape);
    thin_binary_image(image);
    const int h = int(shape.size());
    const int w = int(shape[0].size());
    return cut(image, 100, 100, h, w);
}

}  // namespace

TEST(Thinning, KnownShapes) {
    struct Case {
        const char* name;
        std::vector<std::string> before, after;
    };
    const std::vector<Case> cases = {
        {"horizontal line", {".....", "#####", "....."}, {".....", "#####", "....."}},
        {"vertical line", {".#.", ".#.", ".#.", ".#."}, {".#.", ".#.", ".#.", ".#."}},
        {"diagonal line", {"#...", ".#..", "..#.", "...#"}, {"#...", ".#..", "..#.", "...#"}},
        {"staircase loses its corners", {"##...", ".##..", "..##."}, {"#....", ".#...", "..##."}},
        {"isolated cell", {"...", ".#.", "..."}, {"...", ".#.", "..."}},
        {"solid 3x3 square", {"###", "###", "###"}, {"...", "###", "..."}},
        {"bar two wide", {"##", "##", "##", "##", "##", "##"}, {"..", ".#", ".#", ".#", ".#", ".."}},
    };
    for (const Case& k : cases) EXPECT_EQ(thinned(k.before), k.after) << k.name;
}

TEST(Thinning, OuterRowsAndColumnsNeverChange) {
    Grid<Byte> image(kGridSize, kGridSize, 0);
    for (int c = 1; c <= kGridSize; ++c) image(1, c) = image(2, c) = 1;  // a bar along the top edge
    thin_binary_image(image);
    for (int c = 1; c <= kGridSize; ++c) EXPECT_EQ(image(1, c), 1);
    // Row 2 peels away, except its two cells in the outer columns.
    EXPECT_EQ(count_set(image), kGridSize + 2);
    EXPECT_EQ(image(2, 1) + image(2, kGridSize), 2);
}

TEST(SkeletonPoints, EndsJunctionsAndUsableCells) {
    OpenArea open;
    Grid<Byte> image(kGridSize, kGridSize, 0);
    draw(image, 50, 50, {"#####", "..#..", "..#..", "..#.."});  // a T
    draw(image, 100, 100, {"#"});                               // isolated
    draw(image, 5, 100, {"###"});                               // inside the border band
    draw(image, 150, 100, {"###"});                             // one end masked, one near an edge
    open.mask(150, 100) = -1;
    open.distance(150, 102) = 12.0f;  // not greater than the border width
    const SkeletonPoints p = mark_ends_and_junctions(image, open.area());

    EXPECT_EQ(p.end_points(50, 50), 1);
    EXPECT_EQ(p.end_points(50, 54), 1);
    EXPECT_EQ(p.end_points(53, 52), 1);
    EXPECT_EQ(p.junctions(50, 52), 1);
    EXPECT_EQ(p.junctions(51, 52), 1);  // neighbours (50,51), (50,52), (50,53), (52,52)
    EXPECT_EQ(p.end_points(50, 51) + p.junctions(50, 51), 1);  // (50,50), (50,52), (51,52): a junction
    EXPECT_EQ(p.end_points(52, 52) + p.junctions(52, 52), 0);  // exactly two neighbours
    EXPECT_EQ(p.end_points(100, 100) + p.junctions(100, 100), 0);
    EXPECT_EQ(count_set(p.end_points), 3);
    EXPECT_EQ(count_set(p.junctions), 4);
}

TEST(SkeletonPoints, WeakJunctionsNeedSevenCellsInTheirBlock) {
    OpenArea open;
    for (const int extra : {0, 1}) {
        Grid<Byte> image(kGridSize, kGridSize, 0);
        draw(image, 98, 98, {".....", ".....", "..###", "..#..", "....."});  // centre (100,100) and 3 neighbours
        image(98, 98) = 1;
        image(102, 102) = 1;  // six cells in the 5 by 5 block
        if (extra) image(98, 102) = 1;
        SkeletonPoints p{Grid<Byte>(kGridSize, kGridSize, 0), Grid<Byte>(kGridSize, kGridSize, 0)};
        p.junctions(100, 100) = 1;
        drop_weak_junctions(image, p, open.area());
        EXPECT_EQ(p.junctions(100, 100), extra) << 6 + extra << " cells";
    }
}

TEST(SkeletonPoints, PruningKeepsOnlyWhatConnectsJunctions) {
    OpenArea open;
    Grid<Byte> image(kGridSize, kGridSize, 0);
    // An H: two uprights joined by a bar, and a separate line without junctions.
    for (int r = 20; r <= 40; ++r) image(r, 20) = image(r, 40) = 1;
    for (int c = 21; c <= 39; ++c) image(30, c) = 1;
    for (int c = 60; c <= 80; ++c) image(100, c) = 1;
    const Grid<Byte> before = image;

    SkeletonPoints p = mark_ends_and_junctions(image, open.area());
    prune_free_ends(image, p, open.area());
    EXPECT_EQ(count_set(p.end_points), 6);  // end points keep their marks

    for (int c = 60; c <= 80; ++c) EXPECT_EQ(image(100, c), 0);
    for (int c = 21; c <= 39; ++c) EXPECT_EQ(image(30, c), 1);
    for (int r = 20; r <= 40; ++r) {
        const int expect = r >= 29 && r <= 31;  // the junction cells of the uprights stay
        EXPECT_EQ(image(r, 20), expect) << r;
        EXPECT_EQ(image(r, 40), expect) << r;
    }

    // Without join_only nothing is pruned: the stage simply does not call it.
    EXPECT_EQ(count_set(before), 21 * 2 + 19 + 21);
}

TEST(SkeletonPoints, PruningStopsAtTheBorderButDeletesTheEndPointItself) {
    OpenArea open;
    Grid<Byte> image(kGridSize, kGridSize, 0);
    // A line along row 244 (= 256 - b): its end point there is deleted, but the pruning
    // never enters row 244, so the rest of the line stays.
    for (int c = 100; c <= 110; ++c) image(244, c) = 1;
    SkeletonPoints p = mark_ends_and_junctions(image, open.area());
    ASSERT_EQ(p.end_points(244, 100), 1);
    prune_free_ends(image, p, open.area());
    EXPECT_EQ(image(244, 100), 0);
    EXPECT_EQ(image(244, 110), 0);
    EXPECT_EQ(image(244, 105), 1);
}
