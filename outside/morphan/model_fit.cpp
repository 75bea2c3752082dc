#include "model_fit.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include "body_geometry.h"
#include "fit_problem.h"

namespace tavrin::morphan {
namespace {

constexpr double kPi = std::numbers::pi;

double wrap(double a) { return std::remainder(a, 2 * kPi); }

// A point at a fraction of the polyline's length.
Vec2 along(const std::vector<Vec2>& pts, double fraction) {
    double total = 0;
    for (size_t i = 1; i < pts.size(); ++i) total += (pts[i] - pts[i - 1]).norm();
    double target = std::clamp(fraction, 0.0, 1.0) * total, sum = 0;
    for (size_t i = 1; i < pts.size(); ++i) {
        const double len = (pts[i] - pts[i - 1]).norm();
        if (sum + len >= target && len > 0) return pts[i - 1] + (target - sum) / len * (pts[i] - pts[i - 1]);
        sum += len;
    }
    return pts.back();
}

// Start pose from the midline: heading along its chord, centre at its half length,
// scale from its length, per-segment bend from its local directions.
bool pose_from_midline(const ModelState& state, const Marks& marks, FitRecord& rec) {
    const auto& m = marks.midline;
    if (m.size() < 2 || marks.midline_length <= 0) return false;
    const BodyGeometry neutral(state, rec);
    const double length = neutral.y_last() - neutral.y_first();
    Vec2 chord = m.back() - m.front();
    if (chord.norm() < 1e-9) chord = m[1] - m[0];
    const double heading = std::atan2(chord.y(), chord.x());
    const Vec2 centre = along(m, 0.5);
    rec.params[kHeading] = heading;
    rec.params[kShiftX] = centre.x();
    rec.params[kShiftY] = centre.y();
    rec.params[kScale] = marks.midline_length / length;
    const ParamLayout layout = ParamLayout::of(state);
    for (int s = 0; s < layout.segments[0]; ++s) {
        const double ya = state.stations[0].station_y[2 * s], yb = state.stations[0].station_y[2 * s + 2];
        const Vec2 a = along(m, (ya - neutral.y_first()) / length);
        const Vec2 b = along(m, (yb - neutral.y_first()) / length);
        const Vec2 d = b - a;
        rec.params[layout.start[0] + s] = d.norm() > 1e-9 ? wrap(std::atan2(d.y(), d.x()) - heading) : 0.0;
    }
    return true;
}

// Start pose from two or more placed special points: the similarity that best maps the
// neutral model's points onto them.
bool pose_from_specials(const ModelState& state, const Marks& marks, FitRecord& rec) {
    if (marks.special.size() < 2) return false;
    FitRecord unit = rec;
    unit.params[kHeading] = unit.params[kShiftX] = unit.params[kShiftY] = 0;
    unit.params[kScale] = 1;
    const BodyGeometry neutral(state, unit);
    using C = std::complex<double>;
    C mp = 0, mq = 0;
    std::vector<C> ps, qs;
    for (const auto& s : marks.special) {
        const Vec2 p = neutral.screen(s.y, s.theta);
        ps.emplace_back(p.x(), p.y());
        qs.emplace_back(s.target.x(), s.target.y());
        mp += ps.back();
        mq += qs.back();
    }
    mp /= double(ps.size());
    mq /= double(qs.size());
    C num = 0;
    double den = 0;
    for (size_t i = 0; i < ps.size(); ++i) {
        num += std::conj(ps[i] - mp) * (qs[i] - mq);
        den += std::norm(ps[i] - mp);
    }
    if (den <= 1e-12 || std::abs(num) <= 1e-12) return false;
    const C a = num / den;
    const C b = mq - a * mp;
    rec.params[kHeading] = std::arg(a);
    rec.params[kScale] = std::abs(a);
    rec.params[kShiftX] = b.real();
    rec.params[kShiftY] = b.imag();
    return true;
}

std::vector<int> free_params(const ParamLayout& layout, bool lock_pitch, bool shape) {
    std::vector<int> free;
    if (!lock_pitch) free.push_back(kPitch);
    for (int p : {kRoll, kHeading, kShiftX, kShiftY, kScale}) free.push_back(p);
    const int lists = shape ? 4 : 1;
    for (int k = 0; k < lists; ++k)
        for (int s = 0; s < layout.segments[k]; ++s) free.push_back(layout.start[k] + s);
    return free;
}

// A flank seen from the camera side is the +theta flank: when the fitted roll turns the
// left flank away, the labels are mirrored.
double mirror_for(double roll) { return wrap(roll) > kPi / 4 ? -1.0 : 1.0; }

}  // namespace

FitRecord neutral_record(const ModelState& state, const double* params, double distend_belly, bool keep_pose) {
    FitRecord rec;
    rec.valid = true;
    rec.distend_belly = distend_belly;
    for (int i = 0; i < kRecordParams; ++i) rec.params[i] = std::isfinite(params[i]) ? params[i] : 0.0;
    if (!keep_pose)
        for (int p : {kPitch, kRoll, kHeading, kShiftX, kShiftY}) rec.params[p] = 0;
    if (!(rec.params[kScale] > 0)) rec.params[kScale] = 1;
    if (!(rec.params[kPriorStrength] > 0)) rec.params[kPriorStrength] = 1000;
    const ParamLayout layout = ParamLayout::of(state);
    for (int s = 0; s < layout.segments[0]; ++s) rec.params[layout.start[0] + s] = 0;
    for (int k = 1; k <= 2; ++k)
        for (int s = 0; s < layout.segments[k]; ++s) {
            double& v = rec.params[layout.start[k] + s];
            if (k == 2 || !(v > 0)) v = 1;
        }
    for (int s = 0; s < layout.segments[3]; ++s) rec.params[layout.start[3] + s] = 0;
    for (int i = layout.end; i < kRecordParams; ++i)
        if (i != kPriorStrength) rec.params[i] = i < kFirstSegment ? rec.params[i] : 0;
    rec.prior = rec.params;
    rec.scale_prior = rec.params[kScale];
    return rec;
}

FitOutcome fit_model(ModelState& state, KnownPoints& points, const ModelSettings& settings, bool first, bool second,
                     double* params) {
    FitOutcome out;
    FitRecord rec = load_fit_record(state);
    if (!rec.valid) rec = neutral_record(state, params, settings.distend_belly, false);
    rec.distend_belly = settings.distend_belly;
    const FitWeights weights = FitWeights::from(settings);
    const Marks marks = collect_marks(state, points, weights);
    const ParamLayout layout = ParamLayout::of(state);
    const bool lock_pitch = settings.lock_pitch != 0;
    const double strength = (points.weight[KnownPoints::kPriorWeight] / 1000.0) *
                            ((std::isfinite(params[kPriorStrength]) ? params[kPriorStrength] : 1000.0) / 1000.0);

    if (first || !rec.fitted) {
        // Start from the file's shape with the caller's start pitch.
        FitRecord start = rec;
        start.params = rec.prior;
        start.params[kPitch] = std::isfinite(params[kPitch]) ? params[kPitch] : 0.0;
        start.params[kRoll] = 0;
        start.params[kPriorStrength] = params[kPriorStrength];
        start.mirror = 1;
        if (!pose_from_midline(state, marks, start) && !pose_from_specials(state, marks, start)) return out;
        start.scale_prior = start.params[kScale];

        FitProblem rigid(state, marks, weights, strength, free_params(layout, lock_pitch, false), rec.prior,
                         start.scale_prior);
        // Three roll starts (back view, either flank) with a short run each; the best
        // goes on to convergence.
        FitRecord best;
        double best_cost = 1e300;
        for (double roll : {0.0, kPi / 2, -kPi / 2}) {
            FitRecord trial = start;
            trial.params[kRoll] = roll;
            trial.mirror = mirror_for(roll);
            double c = rigid.solve(trial, 12);
            out.iterations += rigid.iterations_run();
            // A trial that rolled past the flank into the other labelling is compared
            // with its labels set right, else a belly-up mirror image of the back view
            // can win and be spoiled by the relabelling afterwards.
            if (mirror_for(trial.params[kRoll]) != trial.mirror) {
                trial.mirror = -trial.mirror;
                c = rigid.solve(trial, 12);
                out.iterations += rigid.iterations_run();
            }
            if (c < best_cost) best_cost = c, best = trial;
        }
        out.cost = rigid.solve(best, 60);
        out.iterations += rigid.iterations_run();
        if (mirror_for(best.params[kRoll]) != best.mirror) {
            best.mirror = -best.mirror;
            out.cost = rigid.solve(best, 60);
            out.iterations += rigid.iterations_run();
        }
        rec = best;  // keeps the file's shape as prior
    }
    if (second) {
        // With `accumulate` the shape priors pull toward the previous fit, so changes
        // build up over successive fits; otherwise toward the file's shape.
        auto prior = settings.accumulate != 0 && rec.fitted ? rec.params : rec.prior;
        FitProblem full(state, marks, weights, strength, free_params(layout, lock_pitch, true), prior,
                        rec.scale_prior);
        out.cost = full.solve(rec, 80);
        out.iterations += full.iterations_run();
    }
    rec.fitted = true;
    rec.valid = true;
    store_fit_record(state, rec);
    for (int i = 0; i < kRecordParams; ++i) params[i] = rec.params[i];

    // Special points the operator has not placed receive the model's projection.
    const BodyGeometry body(state, rec);
    const int specials = std::clamp<int>(state.special_count, 0, ModelState::kSpecialSlots);
    for (int i = 0; i < specials; ++i) {
        if (points.placed[i] == 1) continue;
        const Vec2 p = body.screen(state.special_y[i], state.special_theta[i]);
        if (!p.allFinite() || std::fabs(p.x()) > 1e9 || std::fabs(p.y()) > 1e9) continue;
        points.special[i].x = Long(std::lrint(p.x()));
        points.special[i].y = Long(std::lrint(p.y()));
    }
    out.placed = true;
    return out;
}

}  // namespace tavrin::morphan
