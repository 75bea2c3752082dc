#pragma once
// What "Save extract" runs after the files in real-time identification: the
// comparisons of this one cell, ChangePtoV and the review of the cell or its animal.
// An empty step is a piece this build lacks; reaching it is reported, never skipped.
#include <QString>
#include <functional>

namespace tavrin {

struct RealTimeSteps {
    using Step = std::function<void()>;
    // Optional: open and close the one comparison run that the comparisons and
    // ChangePtoV share.
    Step begin_compare_run;
    Step end_compare_run;
    Step compare_old_style;
    Step compare_new_style;
    Step compare_legcodes;
    Step compare_sift_keys;
    Step ChangePtoV;
    // Opens the review's work list from q_vcheck_item with the parameter "pID" (the
    // animal) or "pCell" (the cell) and sets vcheck_calls to 0.
    std::function<void(const QString& parameter, const QString& value)> open_vcheck_item;
    Step vcheck;
};

}  // namespace tavrin
