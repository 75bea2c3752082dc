/*
 * Runs the body-model library for the window. A BodyModel owns the state record and the parameter
 * and buffer arrays, and every library call here takes them by pointer. Loading a file fills the
 * state, the reset and fit functions change params through the library, and the outline,
 * screen-point and normal functions read the state back for drawing. The fits change placed flags
 * or edge weights in KnownPoints for the length of one library call and then set them again.
 */
#include "body_model.h"

#include <algorithm>
#include <cstring>

namespace tavrin::workbench {

// The state is zeroed byte for byte, so a model used before any file is loaded starts from
// all-zero fields.
BodyModel::BodyModel() : state(std::make_unique<ModelState>()) { std::memset(state.get(), 0, sizeof(ModelState)); }

int BodyModel::special_count() const {
    // The count stored in the state is held to 0 .. kMaxSpecials, so refit never unplaces more
    // than that many pins.
    return std::clamp<int>(state->special_count, 0, BodyModelFile::kMaxSpecials);
}

QString load_body_model(BodyModel& model, KnownPoints& kp, const QString& path) {
    const BodyModelReadResult read = read_body_model_file(path.toStdString());
    // A failed read returns before the targets are built, so neither the model nor kp is changed.
    if (!read.ok) return QString::fromStdString(read.error);
    BodyModelTargets targets{*model.state, model.extract_region, model.params.data(), model.special_point_names, kp};
    apply_body_model(read.file, targets);
    return {};
}

void reset_model(BodyModel& model, KnownPoints& kp, const ModelSettings& settings) {
    reset_model_parameters(model.state.get(), &kp, &settings, 1, model.buffer.data(), model.params.data(), 0);
}

Long initial_fit(BodyModel& model, KnownPoints& kp, ModelSettings& settings, bool lock_pitch, double r) {
    constexpr int kModelPlaced[] = {1, 4, 5, 6, 7};
    for (int i : kModelPlaced) kp.placed[i] = 0;
    settings.lock_pitch = lock_pitch ? 1 : 0;
    // Example: r = 0.75 gives a start pitch of 2 * 0.25 = 0.5, and r = 0 gives -1.
    model.params[0] = lock_pitch ? 0.0 : 2.0 * (r - 0.5);
    model.params[6] = 1000.0;
    const Long result =
        fit_to_known_points(model.state.get(), &kp, &settings, 1, 0, 0, model.buffer.data(), model.params.data());
    // After the fit the pins are set to 1 (placed), whatever they held before and whatever the
    // result.
    for (int i : kModelPlaced) kp.placed[i] = 1;
    return result;
}

Long refit(BodyModel& model, KnownPoints& kp, const ModelSettings& settings, bool first_fit_pending) {
    Long result;
    if (first_fit_pending) {
        // Both edge weights are 0 only for this call and are set to 1000 after it.
        kp.weight[KnownPoints::kTopEdgeWeight] = kp.weight[KnownPoints::kBottomEdgeWeight] = 0;
        result = fit_to_known_points(model.state.get(), &kp, &settings, 0, 1, 0, model.buffer.data(), model.params.data());
        kp.weight[KnownPoints::kTopEdgeWeight] = kp.weight[KnownPoints::kBottomEdgeWeight] = 1000;
    } else {
        const int n = model.special_count();
        // Pins 2 .. special_count - 1 are unplaced for the fit; with a count of 2 or less, none
        // are.
        for (int i = 2; i < n; ++i) kp.placed[i] = 0;
        result = fit_to_known_points(model.state.get(), &kp, &settings, 0, 1, 0, model.buffer.data(), model.params.data());
        for (int i = 2; i < n; ++i) kp.placed[i] = 1;
    }
    return result;
}

std::vector<QLine> model_outline(const BodyModel& model) {
    std::vector<Long> pts(2 * morphan::kModelLinePoints);
    const Long n = get_model_lines(model.state.get(), pts.data(), 1);
    std::vector<QLine> lines;
    // Each point is an x, y pair in pts, and points 0-1, 2-3 and so on each make one segment, so
    // an odd last point is dropped.
    for (Long k = 0; k + 1 < n; k += 2)
        lines.emplace_back(pts[2 * k], pts[2 * k + 1], pts[2 * k + 2], pts[2 * k + 3]);
    return lines;
}

QPoint body_point_on_screen(const BodyModel& model, const ModelSettings& settings, double y, double theta) {
    Long sx = 0, sy = 0;
    y_theta_to_screen(model.state.get(), &settings, y, theta, &sx, &sy);
    return {sx, sy};
}

std::vector<std::array<double, 3>> view_normals(const ModelState& state, const ModelSettings& settings,
                                                const std::vector<double>& y_theta) {
    // An odd trailing element of y_theta is ignored; the library writes kViewRayCount doubles of
    // ray for each pair.
    const std::size_t n = y_theta.size() / 2;
    std::vector<double> rays(n * morphan::kViewRayCount);
    find_rays(&state, &settings, Long(n), y_theta.data(), rays.data());
    std::vector<std::array<double, 3>> normals(n);
    for (std::size_t k = 0; k < n; ++k) {
        const double* ray = rays.data() + k * morphan::kViewRayCount;
        normals[k] = {ray[8], ray[9], ray[10]};
    }
    return normals;
}

}  // namespace tavrin::workbench
