#pragma once
// A picture box of the extraction window: shows an image at its own pixel size and
// hands mouse presses, moves and releases (in its pixels) to the window.
#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>
#include "workbench/core/workbench_session.h"

namespace tavrin::workbench {

class PictureBox : public QWidget {
public:
    using Press = std::function<void(Button, double, double)>;
    using Move = std::function<void(std::optional<Button>, double, double)>;

    explicit PictureBox(const QString& name, QWidget* parent);
    void set_image(const QImage& img);
    // Drawn smaller than its pixels (the extract preview on a narrow screen).
    void set_scale(double s) { scale_ = s; }

    Press on_press, on_release;
    Move on_move;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QImage image_;
    double scale_ = 1;
};

Button to_button(Qt::MouseButton b);
std::optional<Button> held_button(Qt::MouseButtons b);

// A marker or pin: a 9 by 9 filled circle, dragged with the mouse and dropped where
// its marker point (a quarter of its size in from its corner) should go.
class MarkerControl : public QWidget {
public:
    MarkerControl(const QString& name, QWidget* parent);
    void set_fill(QRgb c);
    // Dropped: the name, the new top-left corner in the parent's coordinates.
    std::function<void(MarkerControl*, QPoint)> on_drop;
    std::function<void(MarkerControl*)> on_press, on_release;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QRgb fill_ = 0xFFFFFF00;
    QPoint grab_;
    bool dragging_ = false;
};

}  // namespace tavrin::workbench
