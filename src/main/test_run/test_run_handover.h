#pragma once
// The comparison drivers of the test run, taken from the mode hand-overs when the run
// starts, so that drivers wired after start-up are used too.
#include "run_test_ranking.h"
#include "shared/mode_handovers.h"

namespace tavrin {

inline TestRunComparisons test_run_comparisons(const ModeHandovers& handovers) {
    return {handovers.compare_old_style, handovers.compare_new_style, handovers.compare_sift_keys,
            handovers.compare_legcodes, handovers.begin_compare_run, handovers.end_compare_run};
}

}  // namespace tavrin
