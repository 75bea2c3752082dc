#pragma once
// The spot stage as the pattern window runs it: for every change of the averaging depth
// it rebuilds the spot table from the response map and hands back what the pictures
// show of its work.
#include <functional>
#include "shared/grid.h"
#include "shared/numeric_types.h"

namespace tavrin {

struct SharedState;

struct SpotStagePictures {
    bool stripes = false;     // stripe stage (the pattern contains "stripe"), else dots
    Grid<Byte> skeleton;      // stripes: the thinned stripes, drawn blue over the response
    Grid<Byte> fill_preview;  // stripes: the cells the liquid fill painted, black on white
};

class SpotStagePort {
public:
    virtual ~SpotStagePort() = default;
    // A new extract's response map: nothing kept from the last one may be reused.
    virtual void start_extract() = 0;
    // Rebuilds spot_table / spot_count in one piece; `pump` lets waiting events run.
    virtual SpotStagePictures run(SharedState& state, int avg_depth, const std::function<void()>& pump) = 0;
};

}  // namespace tavrin
