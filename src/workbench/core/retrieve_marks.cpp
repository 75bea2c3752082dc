/*
 * Moves marks read back from a drawing file onto the present marking box, and turns edge polylines
 * round so each starts at the nose end. Both functions change KnownPoints in place. rescale_marks
 * scales the special points and the three polylines by separate x and y factors, rounding halves
 * to even. orient_edges_from_nose then uses the midline's last point as the nose. Retrieve calls
 * rescale_marks first, so the nose comparison runs in present-box coordinates.
 */
#include "retrieve_marks.h"

#include <algorithm>
#include <cmath>
#include "rounding.h"

namespace tavrin::workbench {
namespace {

Long scaled(Long v, double f) { return Long(round_even(double(v) * f)); }

void rescale(KnownPoints::Polyline& p, double fx, double fy) {
    // A stored count outside 0..kMaxPoints is clamped, so a negative count scales nothing and a
    // large one cannot index past the arrays.
    const int n = std::clamp<int>(p.count, 0, KnownPoints::kMaxPoints);
    for (int i = 0; i < n; ++i) p.x[i] = scaled(p.x[i], fx), p.y[i] = scaled(p.y[i], fy);
}

double distance2(const KnownPoints::Polyline& p, int i, double x, double y) {
    const double dx = p.x[i] - x, dy = p.y[i] - y;
    return dx * dx + dy * dy;
}

}  // namespace

void rescale_marks(KnownPoints& kp, QSize saved, QSize now) {
    if (saved.width() <= 0 || saved.height() <= 0 || now.isEmpty() || saved == now) return;
    // Example: a saved box of 400x300 shown now at 600x450 gives fx = fy = 1.5. A point at x 3
    // goes to 4.5, which rounds to 4 (half to even), and x 5 goes to 7.5, which rounds to 8.
    const double fx = double(now.width()) / saved.width(), fy = double(now.height()) / saved.height();
    for (auto& s : kp.special) s.x = scaled(s.x, fx), s.y = scaled(s.y, fy);
    rescale(kp.midline, fx, fy);
    rescale(kp.top, fx, fy);
    rescale(kp.bottom, fx, fy);
}

void orient_edges_from_nose(KnownPoints& kp) {
    const int m = std::clamp<int>(kp.midline.count, 0, KnownPoints::kMaxPoints);
    if (m == 0) return;
    const double nx = kp.midline.x[m - 1], ny = kp.midline.y[m - 1];
    for (KnownPoints::Polyline* p : {&kp.top, &kp.bottom}) {
        const int n = std::clamp<int>(p->count, 0, KnownPoints::kMaxPoints);
        // An edge of fewer than two points, or one whose ends lie at equal distance from the nose,
        // keeps its order.
        if (n < 2 || distance2(*p, n - 1, nx, ny) >= distance2(*p, 0, nx, ny)) continue;
        std::reverse(p->x, p->x + n);
        std::reverse(p->y, p->y + n);
    }
}

}  // namespace tavrin::workbench
