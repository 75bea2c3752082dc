/*
 * Builds a body model of a fitted animal from a ModelState and FitRecord and answers geometric
 * questions about it. The constructor sanitises the length range and fit parameters, sorts the
 * profile rows and the four station lists into knots, sets the camera rotation and integrates a
 * centre axis from the heading list. section(y) gives the local frame and half-axes at a position
 * along the body; section_point, normal_on, axis_screen, axis_direction and silhouette build on
 * it, and to_camera maps model points into the camera frame. Nothing changes after construction.
 */
#include "body_geometry.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tavrin::morphan {
namespace {

bool finite(double v) { return std::isfinite(v); }

// Piecewise-linear interpolation over sorted knots, held flat beyond the ends; the
// slope is returned through `slope`.
double interpolate(const std::vector<double>& xs, const std::vector<double>& vs, double x, double* slope) {
    if (slope) *slope = 0;
    const size_t n = xs.size();
    if (n == 0) return 0;
    if (n == 1 || x <= xs.front()) return vs.front();
    if (x >= xs.back()) return vs.back();
    // x lies strictly between the end knots here, so k is between 1 and n-1; with xs {0, 10, 20}
    // and x 15, k is 2 and t is 0.5.
    size_t k = size_t(std::upper_bound(xs.begin(), xs.end(), x) - xs.begin());
    const double x0 = xs[k - 1], x1 = xs[k];
    const double span = x1 - x0;
    // Equal knots give a zero span, and the right-hand value is taken.
    if (span <= 0) return vs[k];
    const double t = (x - x0) / span;
    if (slope) *slope = (vs[k] - vs[k - 1]) / span;
    return vs[k - 1] + t * (vs[k] - vs[k - 1]);
}

}  // namespace

BodyGeometry::BodyGeometry(const ModelState& state, const FitRecord& record) {
    double lo = state.y_first, hi = state.y_last;
    // A non-finite range falls back to 0..1, and an empty one is widened to length 1, so `length`
    // and axis_step_ are never zero.
    if (!finite(lo) || !finite(hi)) lo = 0, hi = 1;
    if (hi < lo) std::swap(lo, hi);
    if (hi - lo < 1e-9) hi = lo + 1;
    y_first_ = lo;
    y_last_ = hi;
    y_mid_ = 0.5 * (lo + hi);
    const double length = hi - lo;
    // The floor keeps every half-axis positive, since normal_on and silhouette divide by them.
    const double min_axis = 1e-4 * length;

    // Only the sign of record.mirror is kept.
    mirror_ = record.mirror < 0 ? -1.0 : 1.0;
    distend_ = finite(record.distend_belly) ? record.distend_belly : 0.0;
    const auto& p = record.params;
    auto param = [&](int i, double fallback) { return finite(p[i]) ? p[i] : fallback; };
    const double pitch = param(kPitch, 0);
    roll_ = param(kRoll, 0);
    const double heading = param(kHeading, 0);
    shift_x_ = param(kShiftX, 0);
    shift_y_ = param(kShiftY, 0);
    scale_ = param(kScale, 1);
    // Catches a zero or negative scale.
    if (!(scale_ > 1e-12)) scale_ = 1;

    // Profile rows: lateral half-width, dorsal half-height, ventral half-depth, offset.
    const int rows = std::clamp<int>(state.profile_rows, 0, ModelState::kMaxProfileRows);
    const int cols = std::clamp<int>(state.profile_cols, 0, ModelState::kMaxProfileCols);
    for (int r = 0; r < rows; ++r) {
        const ProfileRow& row = state.profile[r];
        if (!finite(row.position)) continue;
        // A missing width defaults to 8% of the length, height falls back to width and depth to
        // height: one column of 0.5 gives a round section with all three at 0.5.
        ProfileSample s{row.position, 0.08 * length, 0, 0, 0};
        if (cols >= 1 && finite(row.values[0])) s.width = std::fabs(row.values[0]);
        s.height = (cols >= 2 && finite(row.values[1])) ? std::fabs(row.values[1]) : s.width;
        s.depth = (cols >= 3 && finite(row.values[2])) ? std::fabs(row.values[2]) : s.height;
        s.offset = (cols >= 4 && finite(row.values[3])) ? row.values[3] : 0.0;
        profile_.push_back(s);
    }
    // With no usable rows the body is one round sample at its middle.
    if (profile_.empty()) profile_.push_back({y_mid_, 0.08 * length, 0.08 * length, 0.08 * length, 0});
    // section searches this list linearly and relies on it being sorted by y.
    std::stable_sort(profile_.begin(), profile_.end(), [](auto& a, auto& b) { return a.y < b.y; });
    for (auto& s : profile_) {
        s.width = std::max(s.width, min_axis);
        s.height = std::max(s.height, min_axis);
        s.depth = std::max(s.depth, min_axis);
    }

    // Station lists: one knot per segment, at the segment's middle.
    const ParamLayout layout = ParamLayout::of(state);
    // List 0 feeds the heading, 1 the width factor, 2 the height factor and 3 the extra roll, as
    // section reads them.
    for (int k = 0; k < 4; ++k) {
        std::vector<std::pair<double, double>> knots;
        for (int s = 0; s < layout.segments[k]; ++s) {
            const double y0 = state.stations[k].station_y[2 * s];
            // station_y[2s] and station_y[2s+2] bound segment s, so stations 0 and 10 put its knot
            // at 5.
            const double y1 = state.stations[k].station_y[2 * s + 2];
            const double v = p[layout.start[k] + s];
            if (!finite(y0) || !finite(y1) || !finite(v)) continue;
            knots.emplace_back(0.5 * (y0 + y1), v);
        }
        // Pairs sort by y, then by value for equal y.
        std::stable_sort(knots.begin(), knots.end());
        for (auto& [y, v] : knots) {
            lists_[k].y.push_back(y);
            lists_[k].value.push_back(v);
        }
    }

    // Camera: pitch about the lateral direction through the middle, then heading in
    // the image plane.
    const double cp = std::cos(pitch), sp = std::sin(pitch);
    const double ch = std::cos(heading), sh = std::sin(heading);
    Eigen::Matrix3d pitch_m;
    pitch_m << cp, 0, sp, 0, 1, 0, -sp, 0, cp;
    Eigen::Matrix3d heading_m;
    heading_m << ch, -sh, 0, sh, ch, 0, 0, 0, 1;
    // Pitch is applied first, then heading.
    rotation_ = heading_m * pitch_m;
    // The transpose inverts the rotation, so this is the camera's z axis in model coordinates,
    // which silhouette tests normals against.
    view_model_ = rotation_.transpose() * Vec3(0, 0, 1);

    // Axis: integrate the unit tangent along y, centred on the middle.
    axis_step_ = length / (kAxisNodes - 1);
    // The nodes span y_first_ to y_last_ in kAxisNodes - 1 equal steps.
    for (int k = 0; k < kAxisNodes; ++k) axis_heading_[k] = heading_at(y_first_ + k * axis_step_);
    axis_points_[0] = Vec2(0, 0);
    for (int k = 1; k < kAxisNodes; ++k) {
        // Each step uses the mean of its two end headings.
        const double h = 0.5 * (axis_heading_[k - 1] + axis_heading_[k]);
        axis_points_[k] = axis_points_[k - 1] + axis_step_ * Vec2(std::cos(h), std::sin(h));
    }
    const Vec2 middle = axis_points_[kAxisNodes / 2];
    // The middle node becomes the origin.
    for (auto& a : axis_points_) a -= middle;
}

double BodyGeometry::interpolate_list(int list, double y, double fallback) const {
    const ListKnots& k = lists_[list];
    if (k.y.empty()) return fallback;
    return interpolate(k.y, k.value, y, nullptr);
}

double BodyGeometry::heading_at(double y) const { return interpolate_list(0, y, 0.0); }

Section BodyGeometry::section(double y) const {
    Section s;
    int k = int(std::floor((y - y_first_) / axis_step_));
    // Clamping lets positions beyond the ends continue straight from the first or last segment.
    k = std::clamp(k, 0, kAxisNodes - 2);
    const double yk = y_first_ + k * axis_step_;
    const double phi = heading_at(y);
    // The same mean-heading rule as the constructor, so centres agree with axis_points_ at the
    // nodes.
    const double mean_heading = 0.5 * (axis_heading_[k] + phi);
    const Vec2 c = axis_points_[k] + (y - yk) * Vec2(std::cos(mean_heading), std::sin(mean_heading));
    s.centre = Vec3(c.x(), c.y(), 0);
    s.forward = Vec3(std::cos(phi), std::sin(phi), 0);
    const Vec3 left0(std::sin(phi), -std::cos(phi), 0);
    const Vec3 dorsal0(0, 0, -1);
    // psi rotates dorsal and left about forward, by the global roll plus list 3's roll.
    const double psi = roll_ + interpolate_list(3, y, 0.0);
    const double cr = std::cos(psi), sr = std::sin(psi);
    s.dorsal = cr * dorsal0 + sr * left0;
    s.left = cr * left0 - sr * dorsal0;

    // Half-axes from the profile, scaled by the width (list 1) and height (list 2)
    // factors; slopes kept for the normals of a tapering body.
    double dw = 0, dh = 0, dd = 0, doff = 0;
    double width, height, depth, offset;
    {
        // Linear search: profiles hold at most 100 rows.
        const size_t n = profile_.size();
        size_t j = 0;
        while (j < n && profile_[j].y < y) ++j;
        // Outside the profile the end row is held flat, and the slopes stay zero.
        if (j == 0 || j == n) {
            const auto& r = j == 0 ? profile_.front() : profile_.back();
            width = r.width, height = r.height, depth = r.depth, offset = r.offset;
        } else {
            const auto& a = profile_[j - 1];
            const auto& b = profile_[j];
            const double span = b.y - a.y;
            // Rows at the same y take the later row.
            const double t = span > 0 ? (y - a.y) / span : 1.0;
            auto lerp = [&](double u, double v, double* slope) {
                *slope = span > 0 ? (v - u) / span : 0.0;
                return u + t * (v - u);
            };
            width = lerp(a.width, b.width, &dw);
            height = lerp(a.height, b.height, &dh);
            depth = lerp(a.depth, b.depth, &dd);
            offset = lerp(a.offset, b.offset, &doff);
        }
    }
    double dwf = 0, dhf = 0;
    // Without knots a factor is 1 with zero slope.
    double wf = lists_[1].y.empty() ? 1.0 : interpolate(lists_[1].y, lists_[1].value, y, &dwf);
    double hf = lists_[2].y.empty() ? 1.0 : interpolate(lists_[2].y, lists_[2].value, y, &dhf);
    // Factors are kept positive: a collapsed section has no outline to fit.
    if (wf < 0.05) wf = 0.05, dwf = 0;
    if (hf < 0.05) hf = 0.05, dhf = 0;
    // distend_ is a percentage on the depth only: 50 gives 1.5, and anything below -100 gives 0.
    const double belly = std::max(0.0, 1.0 + distend_ / 100.0);
    s.half_width = width * wf;
    // Product rule: the slope of width * wf.
    s.d_width = dw * wf + width * dwf;
    s.half_height = height * hf;
    s.d_height = dh * hf + height * dhf;
    s.half_depth = depth * hf * belly;
    s.d_depth = (dd * hf + depth * dhf) * belly;
    s.offset = offset * hf;
    s.d_offset = doff * hf + offset * dhf;
    return s;
}

Vec3 BodyGeometry::section_point(const Section& s, double t) const {
    const double st = std::sin(t), ct = std::cos(t);
    // The upper half (cos t >= 0) uses half_height and the lower half uses half_depth, so a
    // section is two half-ellipses joined at the sides.
    const double b = ct >= 0 ? s.half_height : s.half_depth;
    return s.centre + s.offset * s.dorsal + s.half_width * st * s.left + b * ct * s.dorsal;
}

Vec3 BodyGeometry::to_camera(const Vec3& m) const {
    Vec3 c = scale_ * (rotation_ * m);
    c.x() += shift_x_;
    c.y() += shift_y_;
    return c;
}

Vec3 BodyGeometry::normal_on(const Section& s, double theta) const {
    // mirror_ negates the angle, swapping the left and right sides.
    const double t = mirror_ * theta;
    const double st = std::sin(t), ct = std::cos(t);
    const double b = ct >= 0 ? s.half_height : s.half_depth;
    const double db = ct >= 0 ? s.d_height : s.d_depth;
    // The gradient component along forward, caused by half-axes and offset changing with y.
    const double along = st * st * s.d_width / s.half_width + ct * ct * db / b + ct * s.d_offset / b;
    Vec3 n = (st / s.half_width) * s.left + (ct / b) * s.dorsal - along * s.forward;
    n = rotation_ * n;
    const double len = n.norm();
    // A zero-length normal falls back to (0, 0, -1).
    return len > 0 ? Vec3(n / len) : Vec3(0, 0, -1);
}

Vec2 BodyGeometry::axis_screen(double y) const { return to_camera(section(y).centre).head<2>(); }

Vec2 BodyGeometry::axis_direction(double y) const {
    const Vec3 f = rotation_ * section(y).forward;
    Vec2 d(f.x(), f.y());
    const double len = d.norm();
    return len > 1e-12 ? Vec2(d / len) : Vec2(1, 0);
}

std::array<Vec2, 2> BodyGeometry::silhouette(double y) const {
    const Section s = section(y);
    const Vec3& v = view_model_;
    // L, D and F are the view direction's components in the section frame.
    const double L = s.left.dot(v), D = s.dorsal.dot(v), F = s.forward.dot(v);
    const double A = s.half_width;
    auto B = [&](double c) { return c >= 0 ? s.half_height : s.half_depth; };
    auto dB = [&](double c) { return c >= 0 ? s.d_height : s.d_depth; };
    // g(t) = normal(t) . view; its zeros are the outline points of the section.
    auto g = [&](double t, double* dg) {
        const double st = std::sin(t), ct = std::cos(t);
        const double b = B(ct), db = dB(ct);
        const double along = st * st * s.d_width / A + ct * ct * db / b + ct * s.d_offset / b;
        *dg = ct * L / A - st * D / b - F * (2 * st * ct * (s.d_width / A - db / b) - st * s.d_offset / b);
        return st * L / A + ct * D / b - F * along;
    };
    const double alpha = L / A;
    // Starting guesses are the outline angles of an untapered section, where g is zero when sin t
    // is proportional to -D/B and cos t to L/A; tb is the opposite point, and the sign of the
    // cosine chooses the half-axis.
    double ta = std::atan2(-D / B(alpha), alpha);
    double tb = std::atan2(D / B(-alpha), -alpha);
    for (double* t : {&ta, &tb}) {
        // Three Newton steps, each clamped to 0.5 radians, stopping on a flat derivative or a
        // non-finite step.
        for (int it = 0; it < 3; ++it) {
            double dg = 0;
            const double gv = g(*t, &dg);
            if (std::fabs(dg) < 1e-12) break;
            const double step = std::clamp(gv / dg, -0.5, 0.5);
            if (!finite(step)) break;
            *t -= step;
        }
    }
    const Vec2 pa = to_camera(section_point(s, ta)).head<2>();
    const Vec2 pb = to_camera(section_point(s, tb)).head<2>();
    const Vec2 c = to_camera(s.centre).head<2>();
    const Vec3 f = rotation_ * s.forward;
    Vec2 dir(f.x(), f.y());
    if (dir.norm() < 1e-12) dir = Vec2(1, 0);
    const Vec2 u(dir.y(), -dir.x());
    // u is the screen direction turned a quarter turn clockwise, so with direction (1, 0) u is (0,
    // -1) and the point with the smaller camera y comes first.
    if ((pa - c).dot(u) >= (pb - c).dot(u)) return {pa, pb};
    return {pb, pa};
}

}  // namespace tavrin::morphan
