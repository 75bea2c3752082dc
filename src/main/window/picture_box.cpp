/*
 * Each setter stores its value and schedules a repaint. Painting fills the frame's inside with the
 * background, then draws the image from that inside's top-left corner.
 */
#include "picture_box.h"
#include <QPainter>

namespace tavrin {

PictureBox::PictureBox(QWidget* parent) : QFrame(parent), background_(Qt::white) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
}

void PictureBox::set_image(const QImage& image) {
    image_ = image;
    update();
}

void PictureBox::set_background(const QColor& colour) {
    background_ = colour;
    update();
}

void PictureBox::paintEvent(QPaintEvent* event) {
    {
        // The inner scope ends this painter before QFrame::paintEvent opens its own, so the border
        // is drawn last, over the fill.
        QPainter p(this);
        p.fillRect(contentsRect(), background_);
        if (!image_.isNull()) p.drawImage(contentsRect().topLeft(), image_);
    }
    QFrame::paintEvent(event);
}

}  // namespace tavrin
