/*
 * Two widgets that pass the extraction window its mouse input. PictureBox paints an image and
 * reports presses, moves and releases in its own pixels through optional callbacks. MarkerControl
 * is a small painted circle the operator drags; it reports the press, the release and where it was
 * dropped. Neither widget gives these events any meaning: the window decides that.
 */
#include "picture_box.h"

#include <QMouseEvent>
#include <QPainter>

namespace tavrin::workbench {

Button to_button(Qt::MouseButton b) {
    // Any button other than right or middle counts as left.
    return b == Qt::RightButton ? Button::Right : b == Qt::MiddleButton ? Button::Middle : Button::Left;
}

std::optional<Button> held_button(Qt::MouseButtons b) {
    // When several buttons are held, left wins, then right, then middle.
    if (b & Qt::LeftButton) return Button::Left;
    if (b & Qt::RightButton) return Button::Right;
    if (b & Qt::MiddleButton) return Button::Middle;
    return std::nullopt;
}

PictureBox::PictureBox(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    // Mouse tracking makes moves with no button held arrive too, reported as an empty optional.
    setMouseTracking(true);
}

void PictureBox::set_image(const QImage& img) {
    image_ = img;
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (image_.isNull()) return;
    // At a scale other than 1, the image is drawn smoothly from the top-left corner; a 257-pixel
    // image at 0.5 fills 128.5 pixels.
    if (scale_ == 1) {
        p.drawImage(0, 0, image_);
    } else {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(0, 0, image_.width() * scale_, image_.height() * scale_), image_);
    }
}

void PictureBox::mousePressEvent(QMouseEvent* e) {
    if (on_press) on_press(to_button(e->button()), e->position().x(), e->position().y());
}
void PictureBox::mouseMoveEvent(QMouseEvent* e) {
    if (on_move) on_move(held_button(e->buttons()), e->position().x(), e->position().y());
}
void PictureBox::mouseReleaseEvent(QMouseEvent* e) {
    if (on_release) on_release(to_button(e->button()), e->position().x(), e->position().y());
}

MarkerControl::MarkerControl(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    setFixedSize(kMarkerSize, kMarkerSize);
    // Created hidden; sync() shows it when the session marks it visible.
    hide();
}

void MarkerControl::set_fill(QRgb c) {
    // sync() sets the fill on every pass, so an unchanged colour skips the repaint.
    if (c == fill_) return;
    fill_ = c;
    update();
}

void MarkerControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(fill_));
    p.drawEllipse(rect());
}

void MarkerControl::mousePressEvent(QMouseEvent* e) {
    grab_ = e->position().toPoint();
    dragging_ = true;
    raise();
    if (on_press) on_press(this);
}

void MarkerControl::mouseMoveEvent(QMouseEvent* e) {
    // Keeps the point first grabbed under the cursor while the marker moves.
    if (dragging_) move(mapToParent(e->position().toPoint() - grab_));
}

void MarkerControl::mouseReleaseEvent(QMouseEvent*) {
    dragging_ = false;
    // The release redraws the window from the session, which puts the control back on
    // its old point: the drop point is taken first.
    const QPoint dropped_at = pos();
    if (on_release) on_release(this);
    if (on_drop) on_drop(this, dropped_at);
}

}  // namespace tavrin::workbench
