/*
 * Fits the body model to the marks by weighted least squares. collect_marks turns KnownPoints into
 * weighted marks. link matches each mark to a body y and silhouette side on the current geometry,
 * and residuals measures pixel errors and prior terms with those matches held fixed. solve runs
 * Levenberg-Marquardt with a forward-difference Jacobian and rebuilds the links at the start of
 * each iteration. Weights are kept as square roots, so a squared residual is weight times squared
 * pixels.
 */
#include "fit_problem.h"

#include <Eigen/Cholesky>
#include <algorithm>
#include <cmath>

namespace tavrin::morphan {
namespace {

// Body y is sampled evenly into screen polylines; a polyline parameter p maps back to y0 + p * dy.
constexpr int kCurveSamples = 48;
// With 3 sections, facing is checked at a quarter, half and three quarters of the body length.
constexpr int kFacingSections = 3;
// The back's normal may turn this far past the view's edge (z of the unit normal).
constexpr double kFacingLimit = 0.1;
constexpr double kFacingWeight = 20;

// Example: scale 1 and 250 thousandths give w 0.25 and a root of 0.5. Zero, negative or non-finite
// products give 0, which callers treat as switching the term off.
double root_weight(double scale, double thousandths) {
    const double w = scale * thousandths / 1000.0;
    return w > 0 && std::isfinite(w) ? std::sqrt(w) : 0.0;
}

// Nearest point of polyline `pts` to q: parameter along the samples (segment index plus
// fraction) and the unit normal of that segment.
struct Nearest {
    double param = 0;
    Vec2 normal{0, 1};
    Vec2 point{0, 0};
};
// Each segment's projection is clamped to its ends, and the first segment with the strictly
// smallest distance wins. Example: segment (0,0)-(10,0) and q (4,3) give t 0.4, foot (4,0) and
// normal (0,-1). Fewer than two points leave the defaults.
Nearest nearest_on_polyline(const std::vector<Vec2>& pts, const Vec2& q) {
    Nearest best;
    double best_d = 1e300;
    for (size_t k = 1; k < pts.size(); ++k) {
        const Vec2 d = pts[k] - pts[k - 1];
        const double len2 = d.squaredNorm();
        double t = len2 > 0 ? (q - pts[k - 1]).dot(d) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const Vec2 foot = pts[k - 1] + t * d;
        const double dist = (q - foot).squaredNorm();
        if (dist < best_d) {
            best_d = dist;
            best.param = double(k - 1) + t;
            best.point = foot;
            const double len = std::sqrt(len2);
            best.normal = len > 0 ? Vec2(d.y() / len, -d.x() / len) : Vec2(0, 1);
        }
    }
    return best;
}

// Even-odd crossing test on a horizontal ray to the right of p. The strict comparison on y counts
// a shared vertex once, and the division only runs when the two y values straddle p.y, so they
// differ.
bool inside_polygon(const std::vector<Vec2>& poly, const Vec2& p) {
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vec2& a = poly[i];
        const Vec2& b = poly[j];
        if ((a.y() > p.y()) != (b.y() > p.y())) {
            const double x = a.x() + (p.y() - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
            if (p.x() < x) inside = !inside;
        }
    }
    return inside;
}

// Appending the first point adds the closing edge between the last and first vertices.
Vec2 nearest_on_closed(const std::vector<Vec2>& poly, const Vec2& q) {
    std::vector<Vec2> closed(poly);
    closed.push_back(poly.front());
    return nearest_on_polyline(closed, q).point;
}

}  // namespace

FitWeights FitWeights::from(const ModelSettings& s) {
    FitWeights w;
    // An all-zero set (an aspect row without model weights) would fit nothing: the
    // defaults stand in for it.
    if (!(s.scale_special + s.scale_mid + s.scale_edge > 0)) return w;
    // Negative, NaN and infinite settings become 0 and switch off their term.
    auto pos = [](double v) { return v > 0 && std::isfinite(v) ? v : 0.0; };
    w.special = pos(s.scale_special);
    w.mid = pos(s.scale_mid);
    w.overspill = pos(s.scale_overspill);
    w.mag = pos(s.scale_mag);
    w.edge = pos(s.scale_edge);
    // Stiffness never falls below min_stiffness.
    w.stiff = std::max(pos(s.scale_stiff), pos(s.min_stiffness));
    w.twist = pos(s.scale_twist);
    w.thin = pos(s.scale_thin);
    return w;
}

Marks collect_marks(const ModelState& state, const KnownPoints& kp, const FitWeights& weights) {
    Marks m;
    const int specials = std::clamp<int>(state.special_count, 0, ModelState::kSpecialSlots);
    for (int i = 0; i < specials; ++i) {
        // Only points with a placed flag of exactly 1 become marks.
        if (kp.placed[i] != 1) continue;
        const double w = root_weight(weights.special, kp.weight[i]);
        // A mark is dropped when its weight is zero or its model position on the body is not
        // finite.
        if (w <= 0 || !std::isfinite(state.special_y[i]) || !std::isfinite(state.special_theta[i])) continue;
        m.special.push_back({state.special_y[i], state.special_theta[i], Vec2(kp.special[i].x, kp.special[i].y), w});
    }
    auto polyline = [](const KnownPoints::Polyline& p, int limit) {
        std::vector<Vec2> out;
        const int n = std::clamp<int>(p.count, 0, std::min(limit, KnownPoints::kMaxPoints));
        for (int i = 0; i < n; ++i) out.emplace_back(p.x[i], p.y[i]);
        return out;
    };
    // Consecutive duplicate points are dropped so that no segment has zero length. If fewer than
    // two distinct points remain, the midline is cleared.
    for (const Vec2& p : polyline(kp.midline, KnownPoints::kMaxPoints))
        if (m.midline.empty() || m.midline.back() != p) m.midline.push_back(p);
    if (m.midline.size() < 2) m.midline.clear();
    // This pixel length sets the prior scale in residuals.
    for (size_t i = 1; i < m.midline.size(); ++i) m.midline_length += (m.midline[i] - m.midline[i - 1]).norm();

    // Points 20.. of an edge are the cap points that close the outline.
    auto edge_points = [&](const KnownPoints::Polyline& p) {
        const int n = std::clamp<int>(p.count, 0, KnownPoints::kMaxPoints);
        // Example: a count of 26 gives 20 edge points here, while the outline below uses all 26.
        return polyline(p, n > 20 ? 20 : n);
    };
    m.top = edge_points(kp.top);
    m.bottom = edge_points(kp.bottom);
    const auto top_all = polyline(kp.top, KnownPoints::kMaxPoints);
    const auto bottom_all = polyline(kp.bottom, KnownPoints::kMaxPoints);
    // The outline is top then bottom in stored order. Its closing edge comes from the wrap in
    // inside_polygon and nearest_on_closed.
    if (top_all.size() >= 2 && bottom_all.size() >= 2) {
        m.outline = top_all;
        m.outline.insert(m.outline.end(), bottom_all.begin(), bottom_all.end());
    }
    m.midline_weight = root_weight(weights.mid, kp.weight[KnownPoints::kMidlineWeight]);
    m.top_weight = root_weight(weights.edge, kp.weight[KnownPoints::kTopEdgeWeight]);
    m.bottom_weight = root_weight(weights.edge, kp.weight[KnownPoints::kBottomEdgeWeight]);
    m.overspill_weight = root_weight(weights.overspill, kp.weight[KnownPoints::kOverspillWeight]);
    return m;
}

// A non-positive or non-finite prior strength becomes 0, which zeroes every shape-prior residual.
// A bad scale prior becomes 1, keeping the division in the scale residual finite. state and marks
// are held by reference and must outlive the problem.
FitProblem::FitProblem(const ModelState& state, const Marks& marks, const FitWeights& weights, double prior_strength,
                       std::vector<int> free_params, std::array<double, kRecordParams> prior_values,
                       double scale_prior)
    : state_(state),
      marks_(marks),
      weights_(weights),
      prior_strength_(prior_strength > 0 && std::isfinite(prior_strength) ? prior_strength : 0.0),
      free_(std::move(free_params)),
      prior_values_(prior_values),
      scale_prior_(scale_prior > 0 && std::isfinite(scale_prior) ? scale_prior : 1.0),
      layout_(ParamLayout::of(state)) {}

FitProblem::Links FitProblem::link(const BodyGeometry& body) const {
    Links links;
    const double y0 = body.y_first(), y1 = body.y_last();
    const double dy = (y1 - y0) / (kCurveSamples - 1);
    // Turns a polyline parameter into y, clamped to the body's range.
    auto y_at = [&](double param) { return std::clamp(y0 + param * dy, y0, y1); };

    if (!marks_.midline.empty() && marks_.midline_weight > 0) {
        std::vector<Vec2> dorsal(kCurveSamples);
        // The dorsal line is theta 0. Only the distance along each segment's normal is penalised
        // later, so marks may slide along the curve.
        for (int k = 0; k < kCurveSamples; ++k) dorsal[k] = body.screen(y0 + k * dy, 0.0);
        for (size_t i = 0; i < marks_.midline.size(); ++i) {
            const Nearest n = nearest_on_polyline(dorsal, marks_.midline[i]);
            links.midline.push_back({int(i), y_at(n.param), 0, n.normal, Vec2::Zero()});
        }
    }
    const bool edges = (!marks_.top.empty() && marks_.top_weight > 0) ||
                       (!marks_.bottom.empty() && marks_.bottom_weight > 0) ||
                       (marks_.outline.size() >= 3 && marks_.overspill_weight > 0);
    if (!edges) return links;

    std::vector<Vec2> axis(kCurveSamples);
    std::array<std::vector<Vec2>, 2> outline{std::vector<Vec2>(kCurveSamples), std::vector<Vec2>(kCurveSamples)};
    for (int k = 0; k < kCurveSamples; ++k) {
        const double y = y0 + k * dy;
        axis[k] = body.axis_screen(y);
        const auto s = body.silhouette(y);
        outline[0][k] = s[0];
        outline[1][k] = s[1];
    }
    // The mark's side of the screen axis chooses the silhouette. The axis normal (d.y, -d.x)
    // points toward side 0, matching silhouette()[0]. The mark is then matched to that side's
    // outline.
    auto link_edge = [&](const std::vector<Vec2>& pts, double weight, std::vector<Foot>& out) {
        if (weight <= 0) return;
        for (size_t i = 0; i < pts.size(); ++i) {
            const Nearest a = nearest_on_polyline(axis, pts[i]);
            const int side = (pts[i] - a.point).dot(a.normal) >= 0 ? 0 : 1;
            const Nearest n = nearest_on_polyline(outline[side], pts[i]);
            out.push_back({int(i), y_at(n.param), side, n.normal, Vec2::Zero()});
        }
    };
    link_edge(marks_.top, marks_.top_weight, links.top);
    link_edge(marks_.bottom, marks_.bottom_weight, links.bottom);

    if (marks_.outline.size() >= 3 && marks_.overspill_weight > 0) {
        for (int side = 0; side < 2; ++side) {
            // Every second sample is used, 24 per side. Samples inside the marked outline make no
            // link.
            for (int k = 0; k < kCurveSamples; k += 2) {
                const Vec2& p = outline[side][k];
                if (inside_polygon(marks_.outline, p)) continue;
                const Vec2 b = nearest_on_closed(marks_.outline, p);
                const Vec2 d = p - b;
                const double len = d.norm();
                // A sample lying on the boundary has no direction and is skipped.
                if (len < 1e-9) continue;
                // The anchor and outward direction are frozen, so the residual is the sample's
                // signed distance past the boundary point found here.
                links.overspill.push_back({k, y0 + k * dy, side, d / len, b});
            }
        }
    }
    return links;
}

// This count must equal the number of entries residuals writes, in the same order. Example: 3
// specials, 30 midline links and segments {4,3,3,2} give 6 + 34 + edges + 4 + 8 + 1 + 3.
int FitProblem::residual_count(const Links& links) const {
    int n = 2 * int(marks_.special.size());
    n += int(links.midline.size()) + (links.midline.empty() ? 0 : 4);
    n += int(links.top.size() + links.bottom.size() + links.overspill.size());
    n += std::max(0, layout_.segments[0] - 1) + 1;  // bend stiffness and heading gauge
    n += layout_.segments[1] + layout_.segments[2] + layout_.segments[3];
    n += 1;  // scale
    n += kFacingSections;
    return n;
}

// Links are fixed inputs, so probes for the Jacobian change only positions and never
// correspondences.
void FitProblem::residuals(const FitRecord& record, const Links& links, Eigen::VectorXd& r) const {
    const BodyGeometry body(state_, record);
    r.resize(residual_count(links));
    int i = 0;
    for (const SpecialMark& s : marks_.special) {
        const Vec2 d = body.screen(s.y, s.theta) - s.target;
        r[i++] = s.weight * d.x();
        r[i++] = s.weight * d.y();
    }
    if (!links.midline.empty()) {
        const double w = marks_.midline_weight;
        for (const Foot& f : links.midline)
            r[i++] = w * f.normal.dot(marks_.midline[f.index] - body.screen(f.y, 0.0));
        // Both ends are tied in x and y, because perpendicular residuals alone leave the body free
        // to slide along the midline.
        const Vec2 tail = body.screen(body.y_first(), 0.0) - marks_.midline.front();
        const Vec2 nose = body.screen(body.y_last(), 0.0) - marks_.midline.back();
        r[i++] = w * tail.x();
        r[i++] = w * tail.y();
        r[i++] = w * nose.x();
        r[i++] = w * nose.y();
    }
    for (const Foot& f : links.top)
        r[i++] = marks_.top_weight * f.normal.dot(marks_.top[f.index] - body.silhouette(f.y)[f.side]);
    for (const Foot& f : links.bottom)
        r[i++] = marks_.bottom_weight * f.normal.dot(marks_.bottom[f.index] - body.silhouette(f.y)[f.side]);
    for (const Foot& f : links.overspill)
        r[i++] = marks_.overspill_weight * f.normal.dot(body.silhouette(f.y)[f.side] - f.anchor);

    // Priors, in pixels: a unit of shape change costs like a twentieth of the body length.
    const double unit = std::max(marks_.midline_length, 20.0) / 20.0 * std::sqrt(prior_strength_);
    const auto& p = record.params;
    const double stiff = unit * std::sqrt(weights_.stiff);
    const int s0 = layout_.start[0];
    double heading_sum = 0;
    for (int s = 0; s < layout_.segments[0]; ++s) {
        heading_sum += p[s0 + s];
        // Bend stiffness penalises the heading change between neighbouring segments.
        if (s > 0) r[i++] = stiff * (p[s0 + s] - p[s0 + s - 1]);
    }
    // A weak gauge pulls the mean segment heading toward zero, leaving the overall turn to the
    // heading parameter.
    r[i++] = 0.1 * unit * (layout_.segments[0] > 0 ? heading_sum / layout_.segments[0] : 0.0);
    for (int k = 1; k <= 3; ++k) {
        // Lists 1 and 2 (width and height factors) use the thin weight and list 3 (twist) the
        // twist weight. Each pulls toward prior_values_.
        const double w = unit * std::sqrt(k == 3 ? weights_.twist : weights_.thin);
        for (int s = 0; s < layout_.segments[k]; ++s) {
            const int j = layout_.start[k] + s;
            r[i++] = w * (p[j] - prior_values_[j]);
        }
    }
    // Relative scale deviation. Example: scale 1.1 against a prior of 1.0 gives 0.1 * unit *
    // sqrt(mag).
    r[i++] = unit * std::sqrt(weights_.mag) * (p[kScale] - scale_prior_) / scale_prior_;

    // The operator marked the dorsal midline on the photograph, so the back faces the
    // camera or at most shows its edge (a flank view). A pose that turns it away (the
    // body seen from behind, belly up) outlines the same animal but samples its hidden
    // side; it is held back hard, whatever the start roll or pitch.
    const double y0 = body.y_first(), y1 = body.y_last();
    const double facing_unit = std::max(marks_.midline_length, 20.0) / 20.0;
    for (int k = 0; k < kFacingSections; ++k) {
        const double y = y0 + (k + 1.0) / (kFacingSections + 1) * (y1 - y0);
        // z points away from the camera, so a positive z on the dorsal normal means the back turns
        // away. Example: z 0.3 gives away 0.2 and a residual of 4 * facing_unit.
        const double away = body.normal(y, 0.0).z() - kFacingLimit;
        r[i++] = away > 0 ? kFacingWeight * facing_unit * away : 0.0;
    }
}

double FitProblem::step_for(int param, double value) const {
    // Shifts are in pixels and get a larger absolute step. The scale step is relative to its
    // value, with a floor.
    if (param == kShiftX || param == kShiftY) return 1e-4;
    if (param == kScale) return 1e-6 * std::max(std::fabs(value), 1e-6);
    return 1e-6;
}

double FitProblem::solve(FitRecord& record, int iterations) {
    const int n = int(free_.size());
    double lambda = 1e-3;
    double cost = 0;
    iterations_run_ = 0;
    Eigen::VectorXd r0, rj, rt;
    for (int it = 0; it < iterations; ++it) {
        // Links come from the current record and stay fixed for the Jacobian and all damping
        // attempts of this iteration.
        const Links links = link(BodyGeometry(state_, record));
        residuals(record, links, r0);
        cost = r0.squaredNorm();
        // With no free parameters only the cost is evaluated.
        if (n == 0) break;
        Eigen::MatrixXd J(r0.size(), n);
        for (int j = 0; j < n; ++j) {
            FitRecord probe = record;
            const int pi = free_[j];
            const double h = step_for(pi, probe.params[pi]);
            probe.params[pi] += h;
            residuals(probe, links, rj);
            // Forward-difference column for one free parameter.
            J.col(j) = (rj - r0) / h;
        }
        const Eigen::MatrixXd A = J.transpose() * J;
        const Eigen::VectorXd g = J.transpose() * r0;
        bool accepted = false;
        double new_cost = cost;
        Eigen::VectorXd delta;
        for (int attempt = 0; attempt < 10 && !accepted; ++attempt) {
            Eigen::MatrixXd M = A;
            // Marquardt damping scales each diagonal entry by itself, floored at 1e-9. The extra
            // 1e-12 keeps all-zero columns solvable.
            for (int j = 0; j < n; ++j) M(j, j) += lambda * std::max(A(j, j), 1e-9) + 1e-12;
            delta = M.ldlt().solve(-g);
            // A non-finite step raises the damping and tries again, within the 10 attempts.
            if (!delta.allFinite()) {
                lambda *= 10;
                continue;
            }
            FitRecord trial = record;
            for (int j = 0; j < n; ++j) trial.params[free_[j]] += delta[j];
            residuals(trial, links, rt);
            new_cost = rt.squaredNorm();
            // Only a strict decrease is accepted, which eases damping by 0.3 down to 1e-9. A
            // rejection multiplies it by 5.
            if (new_cost < cost) {
                record = trial;
                accepted = true;
                lambda = std::max(lambda * 0.3, 1e-9);
            } else {
                lambda *= 5;
            }
        }
        ++iterations_run_;
        if (!accepted) break;
        // Stops once the relative improvement drops to 1e-7 or less.
        if (cost - new_cost <= 1e-7 * cost + 1e-12) break;
    }
    // The returned cost uses fresh links, so it can differ from the last accepted trial cost.
    const Links links = link(BodyGeometry(state_, record));
    residuals(record, links, r0);
    return r0.squaredNorm();
}

}  // namespace tavrin::morphan
