#pragma once
// Everything marked on a photograph, in pixels of the marking box (origin top left):
// special points with their placed flags, the dorsal midline (tail first), the two
// body edges and the weights the body-model fit reads. 2,608 bytes of 32-bit fields,
// the same in memory and in the drawing file.
#include <cstddef>
#include "shared/numeric_types.h"

namespace tavrin {

struct KnownPoints {
    static constexpr int kSpecialSlots = 11;
    static constexpr int kMaxPoints = 100;
    static constexpr int kWeights = 16;
    // Weights 11..15 (thousandths) scale the fit's midline, top edge, bottom edge,
    // overspill and shape-prior terms; 0..10 belong to the special points.
    static constexpr int kMidlineWeight = 11;
    static constexpr int kTopEdgeWeight = 12;
    static constexpr int kBottomEdgeWeight = 13;
    static constexpr int kOverspillWeight = 14;
    static constexpr int kPriorWeight = 15;

    struct Point {
        Long x;
        Long y;
    };
    struct Polyline {
        Long count;
        Long x[kMaxPoints];
        Long y[kMaxPoints];
    };

    Point special[kSpecialSlots];
    Long placed[kSpecialSlots];
    Polyline midline;
    Polyline top;
    Polyline bottom;
    Long weight[kWeights];
};

static_assert(sizeof(KnownPoints) == 2608);
static_assert(offsetof(KnownPoints, placed) == 88);
static_assert(offsetof(KnownPoints, midline) == 132);
static_assert(offsetof(KnownPoints, midline.x) == 136);
static_assert(offsetof(KnownPoints, midline.y) == 536);
static_assert(offsetof(KnownPoints, top) == 936);
static_assert(offsetof(KnownPoints, top.y) == 1340);
static_assert(offsetof(KnownPoints, bottom) == 1740);
static_assert(offsetof(KnownPoints, bottom.x) == 1744);
static_assert(offsetof(KnownPoints, bottom.y) == 2144);
static_assert(offsetof(KnownPoints, weight) == 2544);

}  // namespace tavrin
