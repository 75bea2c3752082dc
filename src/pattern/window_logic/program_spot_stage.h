#pragma once
// The program's spot stage behind the pattern window: the stripe stage for stripe
// patterns, the dot stage otherwise. One liquid fill serves every depth of one extract.
#include "pattern/liquid_fill.h"
#include "spot_stage_port.h"

namespace tavrin {

class ProgramSpotStage : public SpotStagePort {
public:
    void start_extract() override { fill_ = LiquidFill(); }
    SpotStagePictures run(SharedState& state, int avg_depth, const std::function<void()>& pump) override;

private:
    LiquidFill fill_;
};

}  // namespace tavrin
