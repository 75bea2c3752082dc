/*
 * Builds the top and bottom body edges in KnownPoints from operator markers. Markers 0 and 1 of
 * each edge are anchors placed beside special point 1. The other markers are ordered by where they
 * project onto the midline. Each edge is then resampled to 20 points and given three cap points
 * toward the other edge. order_edge_points runs the ordering and then the resampling, and
 * drop_edge_caps removes the caps again.
 */
#include "edge_ordering.h"

#include <algorithm>
#include <cmath>
#include "rounding.h"

namespace tavrin::workbench {
namespace {
constexpr double kPi = 3.14159265358979;
constexpr int kEdgeSamples = 20;
constexpr int kCapPoints = 3;

double dist(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }
}  // namespace

void place_nose_edge_anchors(const KnownPoints& kp, double L, EdgeMarkers& top, EdgeMarkers& bottom) {
    const int n = kp.midline.count;
    if (n < 2) return;
    // The last midline segment with a length (a repeated nose point has none).
    int j = n - 2;
    while (j >= 0 && kp.midline.x[j] == kp.midline.x[n - 1] && kp.midline.y[j] == kp.midline.y[n - 1]) --j;
    if (j < 0) return;
    const double dx = double(kp.midline.x[j]) - kp.midline.x[n - 1], dy = double(kp.midline.y[j]) - kp.midline.y[n - 1];
    const double len = std::hypot(dx, dy);
    // (a, b) runs from the last midline point back along the segment, scaled to 0.06 L and
    // rounded; e.g. L = 1000 pointing back along -x gives a = -60, b = 0.
    const double a = double(round_even(0.06 * L * dx / len)), b = double(round_even(0.06 * L * dy / len));
    const QPointF S(kp.special[1].x, kp.special[1].y);
    for (int i = 0; i < 2; ++i) {
        const double m = 0.05 * (i + 1);
        // Anchors sit perpendicular to (a, b) at 0.05 and 0.10 of it. With a = -60, b = 0 the top
        // ones are at S + (0, 3) and S + (0, 6), and the bottom ones are mirrored.
        top.working[i] = top.marker[i] = QPointF(S.x() + m * b, S.y() - m * a);
        bottom.working[i] = bottom.marker[i] = QPointF(S.x() - m * b, S.y() + m * a);
    }
    // An existing count is kept so markers 2 and on survive; an empty edge gets just the two
    // anchors.
    if (top.count == 0) top.count = 2;
    if (bottom.count == 0) bottom.count = 2;
}

void project_on_midline(const std::vector<QPointF>& P, QPointF q, int start, int last, float& position, float& key) {
    // If nothing comes closer than this bound, position and key keep the values the caller passed
    // in.
    double best = 1000000;
    for (int i = start + 1; i <= last; ++i) {
        const QPointF d = P[i] - P[i - 1];
        const double dd = d.x() * d.x() + d.y() * d.y();
        if (dd <= 0) continue;  // a repeated point has no segment
        const QPointF r = q - P[i - 1];
        const double t = (r.x() * d.x() + r.y() * d.y()) / dd;
        // A foot inside segment i (numbered by its end vertex) gives position i and key = distance
        // from P[i - 1] along it.
        if (t >= 0 && t <= 1) {
            const double e = dist(q, P[i - 1] + t * d);
            if (e < best) {
                position = float(i);
                key = float(t * std::sqrt(dd));
                best = e;
            }
        }
    }
    for (int j = start + 1; j <= last; ++j) {
        const double e = dist(q, P[j]);
        if (e < best) {
            const QPointF a = q - P[j], b = P[j] - P[j - 1];
            const double na = std::hypot(a.x(), a.y()), nb = std::hypot(b.x(), b.y());
            // A vertex nearer than every foot gives position j + 0.5 and key = cosine between q -
            // P[j] and the incoming segment.
            position = float(j + 0.5);
            // On the vertex itself or behind a repeated point the turn has no angle.
            key = na > 0 && nb > 0 ? float((a.x() * b.x() + a.y() * b.y()) / (na * nb)) : 0.0f;
            best = e;
        }
    }
}

void sort_edge_rows(std::vector<EdgeRow>& rows) {
    // Rows go highest position first, then highest key; stable_sort keeps marker order on exact
    // ties.
    std::stable_sort(rows.begin(), rows.end(), [](const EdgeRow& a, const EdgeRow& b) {
        return a.position > b.position || (a.position == b.position && a.key > b.key);
    });
}

namespace {
void order_one(EdgeMarkers& e, const std::vector<QPointF>& P, int start, int last, bool no_order) {
    if (no_order) {
        for (int i = 2; i < e.count; ++i) e.working[i] = e.marker[i];
        return;
    }
    std::vector<EdgeRow> rows;
    float position = 0, key = 0;
    for (int i = 2; i < e.count; ++i) {
        // When a projection finds nothing, position and key carry over from the previous marker.
        const QPointF q(double(round_even(e.marker[i].x())), double(round_even(e.marker[i].y())));
        project_on_midline(P, q, start, last, position, key);
        rows.push_back({float(i), position, key});
    }
    sort_edge_rows(rows);
    for (size_t k = 0; k < rows.size(); ++k) e.working[2 + k] = e.marker[int(rows[k].marker)];
}

void resample_one(const EdgeMarkers& e, KnownPoints::Polyline& out) {
    const int c = std::max(e.count, 2);
    const auto& E = e.working;
    std::array<double, EdgeMarkers::kMax> s{};
    double S = 0;
    // S runs from marker 1 to the last marker; the leg from marker 0 is not counted, since marker
    // 0 is sample 0.
    for (int k = 2; k < c; ++k) S += (s[k] = dist(E[k], E[k - 1]));
    std::array<QPointF, kEdgeSamples> pts;
    pts[0] = E[0];
    for (int a = 1; a <= 18; ++a) {
        // Samples 1 .. 18 lie at 0 .. 17/18 of S. Example: legs 10 and 8 give S = 18, so sample 10
        // targets 9 and lands 0.9 of the way along leg 2.
        const double target = double(a - 1) / 18.0 * S;
        double sum = 0;
        int k = 2;
        for (; k < c; ++k) {
            sum += s[k];
            if (sum >= target) break;
        }
        if (k >= c) k = c - 1;
        // Without a marker (or on a repeated one) the point is the marker itself.
        pts[a] = k < 2 || s[k] <= 0 ? E[std::max(k, 1)] : E[k - 1] + (E[k] - E[k - 1]) * ((s[k] - (sum - target)) / s[k]);
    }
    pts[19] = E[c - 1];
    for (int i = 0; i < kEdgeSamples; ++i) {
        out.x[i] = to_long(pts[i].x());
        out.y[i] = to_long(pts[i].y());
    }
    out.count = kEdgeSamples;
}

void add_caps(KnownPoints::Polyline& e, const KnownPoints::Polyline& other) {
    const double vx = double(other.x[0]) - e.x[19], vy = double(other.y[0]) - e.y[19];
    const double angles[kCapPoints] = {108.0, 36.0, -36.0};
    for (int k = 1; k <= kCapPoints; ++k) {
        // The vector from this edge's sample 19 to the other edge's sample 0 is rotated by each
        // angle in turn. Each rotated copy is added to the previous point, giving points 20 .. 22.
        const double th = angles[k - 1] * kPi / 180.0;
        const double c = std::cos(th), s = std::sin(th);
        e.x[19 + k] = to_long(e.x[18 + k] + (vx * c + vy * s));
        e.y[19 + k] = to_long(e.y[18 + k] + (-vx * s + vy * c));
    }
    e.count = kEdgeSamples + kCapPoints;
}
}  // namespace

void resample_edges(const EdgeMarkers& top, const EdgeMarkers& bottom, KnownPoints& kp) {
    resample_one(top, kp.top);
    resample_one(bottom, kp.bottom);
    for (int k = 0; k < kEdgeSamples / 2; ++k) {
        // Reversing the bottom puts its last marker at sample 0, so each cap runs from one edge's
        // end to the other's start.
        std::swap(kp.bottom.x[k], kp.bottom.x[kEdgeSamples - 1 - k]);
        std::swap(kp.bottom.y[k], kp.bottom.y[kEdgeSamples - 1 - k]);
    }
    add_caps(kp.top, kp.bottom);
    add_caps(kp.bottom, kp.top);
}

void order_edge_points(KnownPoints& kp, EdgeMarkers& top, EdgeMarkers& bottom, int projection_start, bool tailbase,
                       bool no_order) {
    const int n = std::clamp<int>(kp.midline.count, 0, KnownPoints::kMaxPoints);
    std::vector<QPointF> P(std::max(n, 1));
    for (int i = 0; i < n; ++i) P[i] = QPointF(kp.midline.x[i], kp.midline.y[i]);
    const int start = tailbase ? 0 : std::clamp(projection_start, 0, std::max(n - 1, 0));
    order_one(top, P, start, n - 1, no_order);
    order_one(bottom, P, start, n - 1, no_order);
    resample_edges(top, bottom, kp);
}

void drop_edge_caps(KnownPoints& kp) {
    kp.top.count = std::max<Long>(0, kp.top.count - kCapPoints);
    kp.bottom.count = std::max<Long>(0, kp.bottom.count - kCapPoints);
}

}  // namespace tavrin::workbench
