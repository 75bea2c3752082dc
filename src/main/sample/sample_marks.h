#pragma once
// The marks an operator puts on a sample photograph, read off the body outline the
// generator drew, and the extraction window's steps from those marks to an extract:
// midline from the tail tip to the snout (the sample settings have `tailbase` off),
// Continue, a few points on each edge, Initial Fit, Fit, Extract.
#include <QPointF>
#include <QSize>
#include <vector>
#include "synthetic_animal.h"

namespace tavrin::workbench {
class WorkbenchSession;
}

namespace tavrin::sample {

struct OperatorMarks {
    std::vector<QPointF> midline;  // tail tip first, in photograph pixels
    std::vector<QPointF> left, right;
};

// The marks for the animal `pattern` in the photograph drawn with `pose`.
OperatorMarks operator_marks(const AnimalPattern& pattern, const PhotoPose& pose);

// The photo boxes' size the sample's pictures are marked in.
inline constexpr QSize kMarkingBox{960, 640};

// On a session loaded with the photograph (of height `photo_height`) in `kMarkingBox`:
// the whole photograph cropped (right click), the marks placed, and the model fitted
// and extracted. OK is the caller's.
void mark_fit_and_extract(workbench::WorkbenchSession& session, const OperatorMarks& marks, int photo_height);

}  // namespace tavrin::sample
