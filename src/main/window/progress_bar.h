#pragma once
// The main window's progress bar: the fill `ProgressBar2` inside its frame
// `ProgressBar1`, found by name, repainted at once. The comparison drivers and the test
// run both move it.
#include <QWidget>

namespace tavrin {

// The fill takes 1 % of the frame's inside at 0 and 99 % at 1.
void set_progress(QWidget& window, double fraction);

}  // namespace tavrin
