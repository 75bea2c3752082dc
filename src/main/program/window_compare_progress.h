#pragma once
// The comparison drivers' progress on the main window: the caption `lblProgress` and
// the fill `ProgressBar2` inside its frame `ProgressBar1`, repainted at once.
#include "compare/compare_progress.h"
#include "main/window/form_main.h"

namespace tavrin {

class WindowCompareProgress : public CompareProgress {
public:
    explicit WindowCompareProgress(FormMain& window) : window_(window) {}
    void set_caption(const QString& text) override;
    void set_progress(double fraction) override;

private:
    FormMain& window_;
};

}  // namespace tavrin
