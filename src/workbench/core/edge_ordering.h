#pragma once
// The body edges before a fit: the operator's edge markers are put in order along the
// dorsal midline (nose first), resampled to 20 points per edge from the nose anchor to
// the last marker, and closed by three cap points at each end, into the edge sections
// of known_points that the fit reads.
#include <QPointF>
#include <array>
#include <vector>
#include "outside/morphan/known_points.h"

namespace tavrin::workbench {

struct EdgeMarkers {
    static constexpr int kMax = 60;  // markers per edge, the two nose anchors included
    std::array<QPointF, kMax> marker{};   // where each marker stands (its marker point)
    std::array<QPointF, kMax> working{};  // the working polyline: anchors, then markers in order
    int count = 0;                        // markers in use, anchors included
};

// Edge points 0 and 1 of both edges, just beside the nose (special point 1), across the
// last midline segment. A count of 0 becomes 2. Nothing happens without a midline
// segment of some length.
void place_nose_edge_anchors(const KnownPoints& kp, double midline_length, EdgeMarkers& top, EdgeMarkers& bottom);

// Position of q along the polyline P between points `start` and `last`: the segment i
// whose foot is nearest (position i, key the distance along it), or a nearer vertex j
// (position j + 0.5, key the cosine of the turn). Outputs stay unchanged when nothing
// lies in range.
void project_on_midline(const std::vector<QPointF>& P, QPointF q, int start, int last, float& position, float& key);

struct EdgeRow {
    float marker, position, key;
};
// Stable order by position, then key, both descending (the nose end first).
void sort_edge_rows(std::vector<EdgeRow>& rows);

// Orders the markers 2 .. count - 1 of both edges into their working polylines
// (marker order with `no_order`), then resamples both into `kp`.
void order_edge_points(KnownPoints& kp, EdgeMarkers& top, EdgeMarkers& bottom, int projection_start, bool tailbase,
                       bool no_order);

// 20 points per edge at equal arc steps from the second anchor to the last marker, the
// bottom edge reversed, then three cap points closing each end (counts 23).
void resample_edges(const EdgeMarkers& top, const EdgeMarkers& bottom, KnownPoints& kp);

// After a fit the cap points leave: each edge count goes back to 20.
void drop_edge_caps(KnownPoints& kp);

}  // namespace tavrin::workbench
