#pragma once
// The comparison drivers of the test run, taken from the mode hand-overs when the run
// starts, so that drivers wired after start-up are used too.
#include "run_test_ranking.h"
#include "shared/mode_handovers.h"

namespace tavrin {

inline TestRunComparisons test_run_comparisons(const ModeHandovers& handovers) {
    TestRunComparisons c;
    c.compare_old_style = handovers.compare_old_style;
    c.compare_new_style = handovers.compare_new_style;
    c.compare_sift_keys = handovers.compare_sift_keys;
    c.compare_legcodes = handovers.compare_legcodes;
    c.begin_run = handovers.begin_compare_run;
    c.end_run = handovers.end_compare_run;
    return c;
}

}  // namespace tavrin
