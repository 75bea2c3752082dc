#pragma once
// The fitting driver behind fit_to_known_points and reset_model_parameters: the
// neutral record, the start pose from the marks and the fit stages.
#include "fit_record.h"
#include "known_points.h"
#include "model_state.h"
#include "shared/model_settings.h"

namespace tavrin::morphan {

// Neutral record: pose cleared (unless keep_pose), shape from `params` where it is set
// (list 1 from the file's section 7) and defaults elsewhere.
FitRecord neutral_record(const ModelState& state, const double* params, double distend_belly, bool keep_pose);

struct FitOutcome {
    bool placed = false;  // false: too few marks to place the model
    double cost = 0;
    int iterations = 0;
};

FitOutcome fit_model(ModelState& state, KnownPoints& points, const ModelSettings& settings, bool first, bool second,
                     double* params);

}  // namespace tavrin::morphan
