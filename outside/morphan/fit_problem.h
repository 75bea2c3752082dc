#pragma once
// Weighted least squares of the body model against the marks: special points, the
// dorsal midline (with its two ends), the two edge outlines, overspill of the model
// outside the closed marked outline, and shape priors. Solved by Levenberg-Marquardt
// with a numerical Jacobian; curve correspondences are refreshed every iteration.
#include <Eigen/Core>
#include <vector>
#include "body_geometry.h"
#include "fit_record.h"
#include "known_points.h"
#include "model_state.h"
#include "shared/model_settings.h"

namespace tavrin::morphan {

struct SpecialMark {
    double y = 0, theta = 0;
    Vec2 target;
    double weight = 0;  // square root of the least-squares weight
};

struct Marks {
    std::vector<SpecialMark> special;
    std::vector<Vec2> midline;
    std::vector<Vec2> top, bottom;   // edge points without the cap points
    std::vector<Vec2> outline;       // closed outline: both edges with their caps
    double midline_weight = 0, top_weight = 0, bottom_weight = 0, overspill_weight = 0;
    double midline_length = 0;       // pixels
};

// The eight scale_* settings after the fallback for an all-zero set; see MODEL.md.
struct FitWeights {
    double special = 1, mid = 1, overspill = 0.5, mag = 0.05, edge = 1, stiff = 1, twist = 1, thin = 1;
    static FitWeights from(const ModelSettings& settings);
};

Marks collect_marks(const ModelState& state, const KnownPoints& points, const FitWeights& weights);

class FitProblem {
public:
    FitProblem(const ModelState& state, const Marks& marks, const FitWeights& weights, double prior_strength,
               std::vector<int> free_params, std::array<double, kRecordParams> prior_values, double scale_prior);

    // Runs at most `iterations` LM steps from `record` (changed in place); returns the
    // final cost.
    double solve(FitRecord& record, int iterations);
    int iterations_run() const { return iterations_run_; }

private:
    struct Foot {
        int index;  // mark index
        double y;
        int side;
        Vec2 normal;
        Vec2 anchor;  // fixed boundary point (overspill)
    };
    struct Links {
        std::vector<Foot> midline, top, bottom, overspill;
    };

    Links link(const BodyGeometry& body) const;
    int residual_count(const Links& links) const;
    void residuals(const FitRecord& record, const Links& links, Eigen::VectorXd& r) const;
    double step_for(int param, double value) const;

    const ModelState& state_;
    const Marks& marks_;
    FitWeights weights_;
    double prior_strength_;
    std::vector<int> free_;
    std::array<double, kRecordParams> prior_values_;
    double scale_prior_;
    ParamLayout layout_;
    int iterations_run_ = 0;
};

}  // namespace tavrin::morphan
