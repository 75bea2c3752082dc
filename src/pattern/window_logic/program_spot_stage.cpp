#include "program_spot_stage.h"

#include <QTimer>
#include "pattern/spot_stage.h"
#include "shared/shared_state.h"

namespace tavrin {

namespace {
constexpr int kBasinsPerIdleStep = 10;  // about 15 ms on dense maps
}

ProgramSpotStage::ProgramSpotStage() = default;
ProgramSpotStage::~ProgramSpotStage() = default;

void ProgramSpotStage::start_extract() {
    ++generation_;  // idle steps queued for the previous extract stop
    fill_ = LiquidFill();
}

SpotStagePictures ProgramSpotStage::run(SharedState& state, int avg_depth, const std::function<void()>& pump) {
    running_ = true;
    SpotStageRun stage = run_spot_stage(state, avg_depth, fill_, pump);
    running_ = false;
    SpotStagePictures out;
    out.stripes = stage.stripe;
    if (stage.stripe) {
        out.skeleton = std::move(stage.stripes.skeleton);
        out.fill_preview = std::move(stage.stripes.fill.preview);
        flood_ahead_when_idle();
    }
    return out;
}

void ProgramSpotStage::flood_ahead_when_idle() {
    const unsigned generation = generation_;
    QTimer::singleShot(0, &timer_owner_, [this, generation] {
        if (generation != generation_) return;
        if (running_) {  // a run is pumping events: try again once it has finished
            flood_ahead_when_idle();
            return;
        }
        if (fill_.flood_pending(kBasinsPerIdleStep) > 0) flood_ahead_when_idle();
    });
}

}  // namespace tavrin
