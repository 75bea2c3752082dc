#pragma once
// Where the pattern window meets the run around it: the extraction loop's two hand-over
// slots, and the real-time steps taken from the comparison and review hand-overs.
#include <functional>
#include "real_time_steps.h"
#include "shared/mode_handovers.h"

namespace tavrin {

class PatternWindow;
class UiPort;

// Fills the slots `edge_distance_map` and `show_extract` with the pattern window's
// entries. The window must outlive the slots.
void fill_pattern_handovers(ModeHandovers& handovers, PatternWindow& window);

// The real-time steps on the program's hand-overs. Each step reads its slot when it
// runs, so slots filled after this call count. begin_compare_run and end_compare_run
// are skipped when empty, as in batch compare; any other empty slot is reported to the
// operator and ends the program. `open_vcheck_item` is the review's.
RealTimeSteps real_time_steps(const ModeHandovers& handovers, UiPort& ui,
                              std::function<void(const QString&, const QString&)> open_vcheck_item);

}  // namespace tavrin
