#include "window_compare_progress.h"
#include <QFrame>
#include <cmath>
#include "shared/helpers/progress_width.h"

namespace tavrin {

void WindowCompareProgress::set_caption(const QString& text) {
    window_.set_caption("lblProgress", text);
    window_.control("lblProgress")->repaint();
}

void WindowCompareProgress::set_progress(double fraction) {
    auto* frame = qobject_cast<QFrame*>(window_.control("ProgressBar1"));
    QWidget* fill = window_.control("ProgressBar2");
    const QRect inner = frame ? frame->contentsRect() : window_.control("ProgressBar1")->rect();
    const int width = int(std::nearbyint(progress_fill_width(fraction, inner.width())));
    fill->setGeometry(inner.left(), inner.top(), width, inner.height());
    fill->repaint();
}

}  // namespace tavrin
