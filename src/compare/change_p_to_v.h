#pragma once
#include "compare/compare_run.h"

namespace tavrin {

// ChangePtoV: moves the pending cells that the drivers of this run took into their
// batches from AutoMatch "P" to "V" (waiting for visual confirmation), in one
// transaction. It walks the aspect list up to the row "Skin" as the drivers do,
// leaving the loop state and `pattern` / `cell_type` of the last aspect visited.
// Returns the number of cells moved.
int change_p_to_v(CompareRun& run);

}  // namespace tavrin
