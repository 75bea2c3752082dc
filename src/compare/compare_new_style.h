#pragma once
// compare_new_style: the new-style comparison through the batch comparison frame. Per
// aspect and side it reads the compnew extracts of the pending batch once and of the
// library in batches of 200, and scores every ordered pair with Dotvane (dot patterns,
// all-green aspects) or Strivex (stripe patterns). The pair lines carry score 1 for
// compnew_corr_letter, else score 2 for compnew_spot_letter (see compare_extract_sets.h).
#include "compare/compare_frame.h"

namespace tavrin {

// The frame settings for the two letters: results file and intake under the
// correlation letter when it is set, else the spot letter; distribution rows for each
// letter that is set; sides of aspects with show_n_spots 0 passed over.
FrameSpec new_style_frame_spec(const QString& compnew_corr_letter, const QString& compnew_spot_letter);

class NewStyleStep : public ComparisonStep {
public:
    void compare(StepInput& input) override;
};

// The driver, over the loaded aspect list.
void compare_new_style(CompareRun& run);

}  // namespace tavrin
