#pragma once
// Lets the operator move a panel that lies over the photo by pressing on it (not on
// one of its buttons) and dragging; the panel stays inside its parent. `on_drop` gets
// its new top-left corner when the button is released after a move.
#include <QObject>
#include <QPoint>
#include <functional>

class QWidget;

namespace tavrin::workbench {

class PanelDrag : public QObject {
public:
    PanelDrag(QWidget* panel, std::function<void(QPoint)> on_drop = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* panel_;
    std::function<void(QPoint)> on_drop_;
    QPoint grab_global_, start_;
    bool pressed_ = false, moved_ = false;
};

}  // namespace tavrin::workbench
