#include "midline_pins.h"

#include <algorithm>
#include <cmath>
#include "rounding.h"

namespace tavrin::workbench {

MidlineFractions midline_fractions(bool tailbase) {
    if (tailbase) return {{0.001, 0.14, 0.7, 0.93}, {0.09, 0.09, 0.04}};
    return {{0.425, 0.5, 0.8, 0.96}, {0.0475, 0.063, 0.013}};
}

MidlineGeometry measure_midline(const KnownPoints& kp) {
    MidlineGeometry g;
    const int n = std::clamp<int>(kp.midline.count, 0, KnownPoints::kMaxPoints);
    for (int i = 1; i < n; ++i) {
        // In doubles: a retrieved drawing file may hold points far apart enough to
        // overflow a Long difference.
        g.segment[i] = std::hypot(double(kp.midline.x[i]) - double(kp.midline.x[i - 1]),
                                  double(kp.midline.y[i]) - double(kp.midline.y[i - 1]));
        g.length += g.segment[i];
    }
    return g;
}

namespace {
struct AlongMidline {
    double qx, qy;  // the point, rounded to whole pixels
    double ux, uy;  // unit normal, to the left of tail-to-nose on the screen
    int segment;
};

AlongMidline at_fraction(const KnownPoints& kp, const MidlineGeometry& g, double f) {
    const int n = kp.midline.count;
    const double t = f * g.length;
    double s = 0;
    int i = 1;
    for (; i < n; ++i) {
        s += g.segment[i];
        if (s > t) break;
    }
    if (i >= n) {  // rounding left the target at the very end: the last segment of length
        i = n - 1;
        while (i > 1 && g.segment[i] <= 0) --i;
        s = 0;
        for (int k = 1; k <= i; ++k) s += g.segment[k];
    }
    const double len = g.segment[i];
    const double b = len - (s - t);
    const double px = kp.midline.x[i - 1], py = kp.midline.y[i - 1];
    const double dx = kp.midline.x[i] - px, dy = kp.midline.y[i] - py;
    AlongMidline a;
    a.qx = double(round_even(px + (b / len) * dx));
    a.qy = double(round_even(py + (b / len) * dy));
    a.ux = dy / len;
    a.uy = -dx / len;
    a.segment = i;
    return a;
}
}  // namespace

bool place_pins_from_midline(KnownPoints& kp, bool tailbase, int special_count, MidlineGeometry& geo) {
    geo = measure_midline(kp);
    const int n = kp.midline.count;
    if (n < 2 || !(geo.length > 0)) return false;
    const MidlineFractions fr = midline_fractions(tailbase);
    const AlongMidline q1 = at_fraction(kp, geo, fr.f[0]);
    kp.special[0] = {to_long(q1.qx), to_long(q1.qy)};
    // Projections of the edge markers start two points before the first pin's segment
    // (never before the first point).
    geo.projection_start = std::max(0, q1.segment - 2);
    kp.special[1] = {kp.midline.x[n - 1], kp.midline.y[n - 1]};
    for (int p = 0; p < 3; ++p) {
        const AlongMidline q = at_fraction(kp, geo, fr.f[p + 1]);
        const double off = fr.k[p] * geo.length;
        kp.special[2 + 2 * p] = {to_long(q.qx + off * q.ux), to_long(q.qy + off * q.uy)};
        kp.special[3 + 2 * p] = {to_long(q.qx - off * q.ux), to_long(q.qy - off * q.uy)};
    }
    for (int m = 0; m < std::min(special_count, KnownPoints::kSpecialSlots); ++m) kp.placed[m] = 1;
    return true;
}

}  // namespace tavrin::workbench
