#pragma once
// Marks read back from a drawing file, made fit for this window: moved to the marking
// box's present size and with each edge starting at its nose anchors.
#include <QSize>
#include "outside/morphan/known_points.h"

namespace tavrin::workbench {

// The marks were made on a marking box of `saved` size (the drawing file's destination
// rectangle); the same rectangle of the photograph now fills a box of `now` size. Every
// point is moved so it lies on the same place of the photograph. A saved size of zero
// (an old or damaged record) leaves the marks as they are.
void rescale_marks(KnownPoints& kp, QSize saved, QSize now);

// A drawing saved after a Fit holds the resampled edges, the bottom one reversed (tail
// first). The window's edges start with the two nose anchors, as a fresh marking has
// them; an edge whose last point lies nearer the nose (the midline's last point) than
// its first is turned round.
void orient_edges_from_nose(KnownPoints& kp);

}  // namespace tavrin::workbench
