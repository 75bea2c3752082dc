// get_model_lines: the outline (silhouette and end closures) and, in wire mode, the
// visible parts of the longitudinal lines and of the rings at the bend stations.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>
#include "body_geometry.h"
#include "morphan.h"

using namespace tavrin;
using namespace tavrin::morphan;

namespace {

constexpr int kOutlineSamples = 48;
constexpr int kLineSamples = 32;
constexpr double kPi = std::numbers::pi;

// Collects segments as pairs of rounded (x, y) points in `out_`; `count_` counts points, not
// segments.
class LineSink {
public:
    explicit LineSink(Long* out) : out_(out) {}
    void segment(const Vec2& a, const Vec2& b) {
        // A segment is dropped whole rather than cut, so the count stays even; with
        // kModelLinePoints 16801, at most 16800 points (8400 segments) are written.
        if (count_ + 2 > kModelLinePoints) return;
        if (!a.allFinite() || !b.allFinite()) return;
        put(a);
        put(b);
    }
    Long count() const { return count_; }

private:
    void put(const Vec2& p) {
        // Clamping to ±1e9 before rounding keeps the result within range of Long.
        out_[2 * count_] = Long(std::lrint(std::clamp(p.x(), -1e9, 1e9)));
        out_[2 * count_ + 1] = Long(std::lrint(std::clamp(p.y(), -1e9, 1e9)));
        ++count_;
    }
    Long* out_;
    Long count_ = 0;
};

// Wire lines around the body: the file's value entries (degrees), or a default set.
std::vector<double> wire_angles(const ModelState& state) {
    std::vector<double> angles;
    // A negative or oversized value_count is held to 0..kMaxValues.
    const int m = std::clamp<int>(state.value_count, 0, ModelState::kMaxValues);
    for (int r = 0; r < m; ++r) {
        const double deg = state.value_entries[r].value[0];
        if (std::isfinite(deg)) angles.push_back(deg * kPi / 180.0);
    }
    // With no usable entries, three lines are drawn at -60°, 0° and +60°.
    if (angles.empty()) angles = {-kPi / 3, 0.0, kPi / 3};
    return angles;
}

}  // namespace

extern "C" Long get_model_lines(const ModelState* state, Long* model_lines, Long mode) {
    const FitRecord rec = load_fit_record(*state);
    if (!rec.valid || !rec.fitted) return 0;
    const BodyGeometry body(*state, rec);
    LineSink sink(model_lines);
    const double y0 = body.y_first(), y1 = body.y_last();

    std::array<Vec2, 2> prev = body.silhouette(y0);
    // The first cross-section is kept so that the end closure at y0 can be drawn after `prev` has
    // moved on.
    const std::array<Vec2, 2> tail = prev;
    for (int k = 1; k < kOutlineSamples; ++k) {
        const auto cur = body.silhouette(y0 + (y1 - y0) * k / (kOutlineSamples - 1));
        sink.segment(prev[0], cur[0]);
        sink.segment(prev[1], cur[1]);
        prev = cur;
    }
    // These close the outline across both ends; after the loop `prev` holds the section at y1.
    sink.segment(tail[0], tail[1]);
    sink.segment(prev[0], prev[1]);
    if (mode == 0) return sink.count();

    // A surface point counts as visible when its outward normal points towards the camera
    // (negative z); each piece is tested at its midpoint.
    auto visible = [&](double y, double t) { return body.normal(y, t).z() < 0; };
    for (double t : wire_angles(*state)) {
        for (int k = 1; k < kLineSamples; ++k) {
            const double ya = y0 + (y1 - y0) * (k - 1) / (kLineSamples - 1);
            const double yb = y0 + (y1 - y0) * k / (kLineSamples - 1);
            if (visible(0.5 * (ya + yb), t)) sink.segment(body.screen(ya, t), body.screen(yb, t));
        }
    }
    double step = state->value_angle;
    // A step outside 1°..90° falls back to 15°, giving for example 24 ring points.
    if (!std::isfinite(step) || step < kPi / 180 || step > kPi / 2) step = kPi / 12;
    const int ring_points = std::max(4, int(std::ceil(2 * kPi / step)));
    const int stations = std::clamp<int>(state->stations[0].station_count, 0, ModelState::kMaxStations);
    for (int s = 0; s < stations; ++s) {
        // Station points sit in the even elements of station_y.
        const double y = state->stations[0].station_y[2 * s];
        if (!std::isfinite(y)) continue;
        for (int k = 0; k < ring_points; ++k) {
            // Each ring runs from -π to π.
            const double ta = 2 * kPi * k / ring_points - kPi, tb = 2 * kPi * (k + 1) / ring_points - kPi;
            if (visible(y, 0.5 * (ta + tb))) sink.segment(body.screen(y, ta), body.screen(y, tb));
        }
    }
    return sink.count();
}
