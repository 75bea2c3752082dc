// Pins placed from the midline, nose anchors, edge ordering and resampling.
#include <gtest/gtest.h>

#include <cmath>
#include "workbench/core/edge_ordering.h"
#include "workbench/core/midline_pins.h"

namespace tavrin::workbench {
namespace {

KnownPoints straight_midline() {
    KnownPoints kp{};
    kp.midline.count = 2;
    kp.midline.x[0] = 100, kp.midline.y[0] = 300;
    kp.midline.x[1] = 500, kp.midline.y[1] = 300;
    return kp;
}

TEST(MidlinePins, StraightMidlinePlacesEveryPin) {
    KnownPoints kp = straight_midline();
    MidlineGeometry geo;
    ASSERT_TRUE(place_pins_from_midline(kp, false, 8, geo));
    EXPECT_DOUBLE_EQ(geo.length, 400);
    const Long want[8][2] = {{270, 300}, {500, 300}, {300, 281}, {300, 319},
                             {420, 275}, {420, 325}, {484, 295}, {484, 305}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(kp.special[i].x, want[i][0]) << i;
        EXPECT_EQ(kp.special[i].y, want[i][1]) << i;
        EXPECT_EQ(kp.placed[i], 1);
    }
    EXPECT_EQ(kp.placed[8], 0);
    EXPECT_EQ(geo.projection_start, 0);  // never before the first point
}

TEST(MidlinePins, TailbasePutsTheFirstPinAtTheTail) {
    KnownPoints kp = straight_midline();
    MidlineGeometry geo;
    ASSERT_TRUE(place_pins_from_midline(kp, true, 8, geo));
    EXPECT_EQ(kp.special[0].x, 100);  // 0.1 % of 400 = 0.4, rounded
}

TEST(MidlinePins, DegenerateMidlinesPlaceNothing) {
    KnownPoints kp{};
    kp.midline.count = 1;
    MidlineGeometry geo;
    EXPECT_FALSE(place_pins_from_midline(kp, false, 8, geo));
    kp = straight_midline();
    kp.midline.x[1] = 100;  // zero length
    kp.midline.y[1] = 300;
    EXPECT_FALSE(place_pins_from_midline(kp, false, 8, geo));
    EXPECT_EQ(kp.placed[0], 0);
}

TEST(EdgeOrdering, VertexPositionBeyondEverySegmentFoot) {
    const std::vector<QPointF> P = {{0, 0}, {100, 0}, {100, 100}};
    float pos = -1, key = -1;
    // Outside the corner: no foot within a segment; the vertex (1) gives 1.5.
    project_on_midline(P, QPointF(120, -20), 0, 2, pos, key);
    EXPECT_FLOAT_EQ(pos, 1.5f);
    EXPECT_NEAR(key, 1.0 / std::sqrt(2.0), 1e-6);  // the cosine of the turn
    // On the first segment: position 1, key the distance along it.
    project_on_midline(P, QPointF(30, 5), 0, 2, pos, key);
    EXPECT_FLOAT_EQ(pos, 1.0f);
    EXPECT_FLOAT_EQ(key, 30.0f);
    // Nothing in range leaves the outputs.
    project_on_midline(P, QPointF(30, 5), 2, 2, pos, key);
    EXPECT_FLOAT_EQ(pos, 1.0f);
}

TEST(EdgeOrdering, SortsNoseFirstThenByKeyAndKeepsTies) {
    std::vector<EdgeRow> rows = {{2, 1, 5}, {3, 2, 1}, {4, 1, 9}, {5, 1, 5}};
    sort_edge_rows(rows);
    const float order[] = {3, 4, 2, 5};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rows[i].marker, order[i]);
}

struct EdgeCase {
    bool no_order;
    int first_marker_x;  // the marker that follows the nose anchors
};
class EdgeOrderingOrder : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeOrderingOrder, MarkersInMidlineOrderUnlessNoOrder) {
    KnownPoints kp = straight_midline();
    MidlineGeometry geo;
    place_pins_from_midline(kp, false, 8, geo);
    EdgeMarkers top, bottom;
    place_nose_edge_anchors(kp, geo.length, top, bottom);
    ASSERT_EQ(top.count, 2);
    // Anchors sit just beside the nose: the top edge ("right") on the animal's right,
    // below the midline on the screen when it faces right.
    EXPECT_DOUBLE_EQ(top.working[0].y(), 301.2);
    EXPECT_DOUBLE_EQ(bottom.working[1].y(), 297.6);
    // Markers placed tail first; ordering puts the nose end first.
    for (int x : {150, 300, 450}) top.marker[top.count++] = QPointF(x, 340), bottom.marker[bottom.count++] = QPointF(x, 260);
    order_edge_points(kp, top, bottom, geo.projection_start, false, GetParam().no_order);
    EXPECT_EQ(top.working[2].x(), GetParam().first_marker_x);
    EXPECT_EQ(kp.top.count, 23);
    EXPECT_EQ(kp.bottom.count, 23);
}
INSTANTIATE_TEST_SUITE_P(Order, EdgeOrderingOrder, ::testing::Values(EdgeCase{false, 450}, EdgeCase{true, 150}));

TEST(EdgeOrdering, ResampledEdgesAndCapsCloseOneOutline) {
    EdgeMarkers top, bottom;
    top.working[0] = {500, 302}, top.working[1] = {500, 304};
    bottom.working[0] = {500, 298}, bottom.working[1] = {500, 296};
    top.count = bottom.count = 4;
    top.working[2] = {480, 340}, top.working[3] = {120, 340};
    bottom.working[2] = {480, 260}, bottom.working[3] = {120, 260};
    KnownPoints kp{};
    resample_edges(top, bottom, kp);
    EXPECT_EQ(kp.top.x[0], 500);
    EXPECT_EQ(kp.top.x[1], 500);  // second anchor
    EXPECT_EQ(kp.top.x[19], 120);
    // Equal arc steps of S / 18 from the second anchor (S = 41.18 + 360).
    for (int k = 3; k < 18; ++k) EXPECT_NEAR(kp.top.x[k] - kp.top.x[k + 1], 401.18 / 18, 1.0) << k;
    // The bottom edge runs tail to nose.
    EXPECT_EQ(kp.bottom.x[0], 120);
    EXPECT_EQ(kp.bottom.x[19], 500);
    // Top caps: a pentagon on the segment from top 19 (120, 340) to bottom 0 (120, 260).
    const double side = 80;
    for (int k = 20; k <= 22; ++k) {
        const double s = std::hypot(kp.top.x[k] - kp.top.x[k - 1], kp.top.y[k] - kp.top.y[k - 1]);
        EXPECT_NEAR(s, side, 1.5) << k;
    }
    EXPECT_NEAR(std::hypot(kp.top.x[22] - kp.bottom.x[0], kp.top.y[22] - kp.bottom.y[0]), side, 1.5);
    EXPECT_LT(kp.top.x[21], 120);  // the cap stands outside the body, behind the tail
    drop_edge_caps(kp);
    EXPECT_EQ(kp.top.count, 20);
}

TEST(EdgeOrdering, EdgeWithoutMarkersStaysAtItsAnchors) {
    EdgeMarkers top, bottom;
    top.working[0] = {500, 298}, top.working[1] = {500, 296};
    bottom.working[0] = {500, 302}, bottom.working[1] = {500, 304};
    top.count = bottom.count = 2;
    KnownPoints kp{};
    resample_edges(top, bottom, kp);
    for (int i = 1; i < 20; ++i) EXPECT_EQ(kp.top.y[i], 296);
}

}  // namespace
}  // namespace tavrin::workbench
