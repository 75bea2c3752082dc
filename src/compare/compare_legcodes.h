#pragma once
// compare_legcodes: scores the leg-code strings of table `codes` for the cells of
// aspect letter "LC", side "M": every pair of pending cells and every pending cell
// with every library cell, through the batch comparison frame.
#include "compare/compare_frame.h"

namespace tavrin {

// The frame settings of the leg-code driver for a given legcode_letter.
FrameSpec legcode_frame_spec(const QString& legcode_letter);

// The comparison step: writes "$ pending pending" and "$ pending library" blocks.
// Each cell's codes are read once per run (at most kMaxLegCodes, Null and empty
// codes left out); fixLegCode_value 1 selects the fixed score.
class LegCodeStep : public ComparisonStep {
public:
    void compare(StepInput& input) override;
};

// The driver: runs the frame once for "LegCode", "LC", "M" with legcode_letter.
void compare_legcodes(CompareRun& run);

}  // namespace tavrin
