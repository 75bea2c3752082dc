#pragma once
// The program's spot stage behind the pattern window: the stripe stage for stripe
// patterns, the dot stage otherwise. One liquid fill serves every depth of one extract.
#include <QObject>
#include "pattern/liquid_fill.h"
#include "spot_stage_port.h"

namespace tavrin {

class ProgramSpotStage : public SpotStagePort {
public:
    ProgramSpotStage();
    ~ProgramSpotStage() override;

    void start_extract() override;
    SpotStagePictures run(SharedState& state, int avg_depth, const std::function<void()>& pump) override;

    // Basins of the current extract that no depth has flooded yet.
    int basins_left_to_flood() { return fill_.flood_pending(0); }

private:
    // After a stripe run, the basins that no depth has needed yet are flooded a few at
    // a time whenever the event loop is idle, so the operator's later depth changes
    // only replay basins.
    void flood_ahead_when_idle();

    LiquidFill fill_;
    QObject timer_owner_;  // idle steps are queued on it and dropped with it
    unsigned generation_ = 0;
    bool running_ = false;
};

}  // namespace tavrin
