/*
 * Tests edge_distance_map: masked cells (-1) with an unmasked neighbour are edges, and each cell
 * within 45 rows and 45 columns of an edge gets its Euclidean distance to the nearest one, unless
 * a smaller value is already there.
 */
#include "pattern/edge_distance.h"

#include <gtest/gtest.h>
#include <cmath>

namespace tavrin {
namespace {

Grid<float> far_map() { return Grid<float>(kGridSize, kGridSize, kFarDistance); }

TEST(EdgeDistance, SingleMaskedCellGivesEuclideanDistanceInsideItsWindowOnly) {
    Grid<Integer> mask(kGridSize, kGridSize, 0);
    mask(100, 120) = -1;
    Grid<float> d = far_map();
    edge_distance_map(mask, d);
    EXPECT_EQ(d(100, 120), 0.0f);
    // An offset of 3 rows and 4 columns gives distance 5.
    EXPECT_EQ(d(103, 124), 5.0f);
    EXPECT_EQ(d(145, 165), float(std::sqrt(45.0 * 45 + 45 * 45)));  // 63.64
    EXPECT_NEAR(d(55, 75), 63.64f, 0.005f);
    // The window stops at 45 cells each way, so the preset far value stays.
    EXPECT_EQ(d(146, 120), kFarDistance);  // 46 rows away
    EXPECT_EQ(d(100, 74), kFarDistance);   // 46 columns away
}

TEST(EdgeDistance, OnlyMaskedCellsWithAnUnmaskedNeighbourAreEdges) {
    // A 5 by 5 masked block: its centre is no edge cell and lies 2 from the ring of edges.
    Grid<Integer> mask(kGridSize, kGridSize, 0);
    for (int i = 50; i <= 54; ++i)
        for (int j = 50; j <= 54; ++j) mask(i, j) = -1;
    Grid<float> d = far_map();
    edge_distance_map(mask, d);
    // Masked cells get distances too: the centre lies 2 from the ring of edges at rows and columns
    // 50 and 54.
    EXPECT_EQ(d(52, 52), 2.0f);
    EXPECT_EQ(d(51, 51), 1.0f);
    EXPECT_EQ(d(50, 54), 0.0f);
    EXPECT_EQ(d(52, 57), 3.0f);
}

TEST(EdgeDistance, MaskAlongTheGridBorderClipsTheNeighbourhood) {
    // Rows 1..10 masked: row 10 is the edge; rows 1..9 measure to it, row 56 is 46 away.
    Grid<Integer> mask(kGridSize, kGridSize, 0);
    for (int i = 1; i <= 10; ++i)
        for (int j = 1; j <= kGridSize; ++j) mask(i, j) = -1;
    Grid<float> d = far_map();
    edge_distance_map(mask, d);
    for (int j : {1, 128, 256}) {
        // The window is clipped at the border, and row 1, which is masked but not an edge,
        // measures 9 to the edge at row 10.
        EXPECT_EQ(d(1, j), 9.0f);
        EXPECT_EQ(d(10, j), 0.0f);
        EXPECT_EQ(d(30, j), 20.0f);
        EXPECT_EQ(d(55, j), 45.0f);
        EXPECT_EQ(d(56, j), kFarDistance);
    }
}

TEST(EdgeDistance, KeepsSmallerValuesAlreadyThere) {
    Grid<Integer> mask(kGridSize, kGridSize, 0);
    mask(100, 100) = -1;
    Grid<float> d = far_map();
    d(100, 110) = 4.0f;
    edge_distance_map(mask, d);
    EXPECT_EQ(d(100, 110), 4.0f);
    // The preset 4 at column 110 beats the computed 10, while column 103 has no smaller preset and
    // takes 3.
    EXPECT_EQ(d(100, 103), 3.0f);
}

}  // namespace
}  // namespace tavrin
