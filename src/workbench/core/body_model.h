#pragma once
// The window's side of the body-model library: the record filled from the body-model
// file, the parameter and buffer arrays, and the fits as the window runs them.
#include <QLine>
#include <QPoint>
#include <QString>
#include <array>
#include <memory>
#include <string>
#include <vector>
#include "outside/morphan/known_points.h"
#include "outside/morphan/model_state.h"
#include "outside/morphan/morphan.h"
#include "shared/model_settings.h"
#include "workbench/body_model_file.h"

namespace tavrin::workbench {

struct BodyModel {
    BodyModel();
    std::unique_ptr<ModelState> state;  // zero when created; later files write over it
    std::array<double, morphan::kParamCount> params{};
    std::array<double, morphan::kParamCount> fitted{};
    std::array<double, morphan::kBufferCount> buffer{};
    ExtractRegion extract_region;
    std::array<std::string, 12> special_point_names;

    int special_count() const;
};

// Reads the body-model file into the model and the special-point weights of `kp`.
// Returns an empty string, or the operator's message (nothing is changed then).
QString load_body_model(BodyModel& model, KnownPoints& kp, const QString& path);

void reset_model(BodyModel& model, KnownPoints& kp, const ModelSettings& settings);

// The fit run by Initial Fit: pins 1 and 4 .. 7 unplaced during it (the model places
// them), the start pitch 0 with "lock pitch" or 2 (r - 0.5) from `r` in [0, 1), prior
// strength 1000. Returns the library's result (0, or -1 when the marks are too few).
Long initial_fit(BodyModel& model, KnownPoints& kp, ModelSettings& settings, bool lock_pitch, double r);

// A Fit: with `first_fit_pending` the edges do not count (weights 12, 13 are 0 for it),
// else pins 2 .. are unplaced during it. Returns the library's result.
Long refit(BodyModel& model, KnownPoints& kp, const ModelSettings& settings, bool first_fit_pending);

// The model outline in marking-box pixels; empty before a fit.
std::vector<QLine> model_outline(const BodyModel& model);
QPoint body_point_on_screen(const BodyModel& model, const ModelSettings& settings, double y, double theta);

// Outward unit normals (elements 8 .. 10 of the view ray) at body points given as
// (y, theta) pairs, all from one library call.
std::vector<std::array<double, 3>> view_normals(const ModelState& state, const ModelSettings& settings,
                                                const std::vector<double>& y_theta);

}  // namespace tavrin::workbench
