/*
 * Shows comparison progress on the main window, repainting the caption at once so it updates
 * mid-run.
 */
#include "window_compare_progress.h"
#include "main/window/progress_bar.h"

namespace tavrin {

void WindowCompareProgress::set_caption(const QString& text) {
    window_.set_caption("lblProgress", text);
    window_.control("lblProgress")->repaint();
}

void WindowCompareProgress::set_progress(double fraction) { tavrin::set_progress(window_, fraction); }

}  // namespace tavrin
