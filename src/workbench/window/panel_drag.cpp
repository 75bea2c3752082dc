/*
 * An event filter that moves a panel inside its parent when the operator presses the left button
 * on the panel itself and drags. It is a child of the panel, so it is deleted with it. A press
 * records where the grab began, each move adds the mouse's travel to the starting corner, and a
 * release reports the new corner only if the panel moved.
 */
#include "panel_drag.h"

#include <QMouseEvent>
#include <QWidget>
#include <algorithm>

namespace tavrin::workbench {

PanelDrag::PanelDrag(QWidget* panel, std::function<void(QPoint)> on_drop)
    : QObject(panel), panel_(panel), on_drop_(std::move(on_drop)) {
    panel->installEventFilter(this);
}

bool PanelDrag::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton) return true;  // never handed on to the photo below
        pressed_ = true;
        moved_ = false;
        grab_global_ = e->globalPosition().toPoint();
        start_ = panel_->pos();
        panel_->raise();
        return true;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!pressed_) return true;
        QPoint to = start_ + (e->globalPosition().toPoint() - grab_global_);
        if (QWidget* parent = panel_->parentWidget()) {
            // Keeps the whole panel inside its parent; a panel larger than its parent is pinned at
            // 0 on that axis.
            to.setX(std::clamp(to.x(), 0, std::max(0, parent->width() - panel_->width())));
            to.setY(std::clamp(to.y(), 0, std::max(0, parent->height() - panel_->height())));
        }
        // A press and release with no change of place is not reported as a drop.
        moved_ = moved_ || to != start_;
        panel_->move(to);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (pressed_ && moved_ && on_drop_) on_drop_(panel_->pos());
        pressed_ = moved_ = false;
        return true;
    case QEvent::MouseButtonDblClick:
        // Double clicks are swallowed so that they do not reach what lies under the panel.
        return true;
    default:
        return false;
    }
}

}  // namespace tavrin::workbench
