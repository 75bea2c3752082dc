/*
 * Sizes the fill child to the frame's inside, keeping its left, top and height, and repaints it at
 * once instead of waiting for the event loop.
 */
#include "progress_bar.h"
#include <QFrame>
#include <cmath>
#include "shared/helpers/progress_width.h"

namespace tavrin {

void set_progress(QWidget& window, double fraction) {
    QWidget* frame = window.findChild<QWidget*>(QStringLiteral("ProgressBar1"));
    QWidget* fill = window.findChild<QWidget*>(QStringLiteral("ProgressBar2"));
    if (!frame || !fill) return;
    auto* framed = qobject_cast<QFrame*>(frame);
    // A widget that is not a QFrame has no frame line, so its whole rect counts as the inside.
    const QRect inner = framed ? framed->contentsRect() : frame->rect();
    const int width = int(std::nearbyint(progress_fill_width(fraction, inner.width())));
    fill->setGeometry(inner.left(), inner.top(), width, inner.height());
    fill->repaint();
}

}  // namespace tavrin
