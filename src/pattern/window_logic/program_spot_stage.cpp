#include "program_spot_stage.h"

#include "pattern/spot_stage.h"
#include "shared/shared_state.h"

namespace tavrin {

SpotStagePictures ProgramSpotStage::run(SharedState& state, int avg_depth, const std::function<void()>& pump) {
    SpotStageRun stage = run_spot_stage(state, avg_depth, fill_, pump);
    SpotStagePictures out;
    out.stripes = stage.stripe;
    if (stage.stripe) {
        out.stripe_image = std::move(stage.stripes.stripe_image);
        out.fill_preview = std::move(stage.stripes.fill.preview);
    }
    return out;
}

}  // namespace tavrin
