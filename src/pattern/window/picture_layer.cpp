/*
 * Draws a picture box's contents on a child widget laid over the box. The widget holds a QImage
 * converted from a Picture and a list of circles, and paints both on every paint event. It follows
 * the box's size through an event filter on the box. Being transparent to mouse events, it leaves
 * presses to the box, where PatternWidgets maps them back with origin().
 */
#include "picture_layer.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>

namespace tavrin {

QImage to_qimage(const Picture& picture) {
    // Picture pixels are addressed from 1 (row y, column x) while QImage scan lines start at 0.
    // The top byte is forced to 0xFF, as Format_RGB32 expects.
    QImage out(picture.width(), picture.height(), QImage::Format_RGB32);
    for (int y = 1; y <= picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y - 1));
        for (int x = 1; x <= picture.width(); ++x) line[x - 1] = 0xFF000000u | picture.pixels(y, x);
    }
    return out;
}

PictureLayer::PictureLayer(QWidget* box) : QWidget(box), box_(box) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    box_->installEventFilter(this);
    // Fitted at once for a box that is already sized; later Resize and Show events on the box fit
    // it again.
    fit_to_box();
    show();
}

QPoint PictureLayer::origin() const { return geometry().topLeft(); }

void PictureLayer::fit_to_box() {
    if (auto* frame = qobject_cast<QFrame*>(box_)) {
        setGeometry(frame->contentsRect());
    } else {
        setGeometry(box_->rect());
    }
}

bool PictureLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) fit_to_box();
    // Always false, so the box still handles its own resize and show events.
    return false;
}

void PictureLayer::set_picture(const Picture& picture) {
    image_ = to_qimage(picture);
    circles_.clear();
    update();
}

void PictureLayer::refresh() {
    circles_.clear();
    update();
}

void PictureLayer::draw_circle(const Circle& circle) {
    circles_.push_back(circle);
    update();
}

void PictureLayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!image_.isNull()) p.drawImage(QPoint(1, 1), image_);  // pixel (1, 1) at picture coordinate 1
    p.setRenderHint(QPainter::Antialiasing, false);
    // No brush, so each circle is an outline of pen width c.width around (x, y).
    p.setBrush(Qt::NoBrush);
    for (const Circle& c : circles_) {
        p.setPen(QPen(QColor(c.colour.r, c.colour.g, c.colour.b), c.width));
        p.drawEllipse(QPointF(c.x, c.y), c.radius, c.radius);
    }
}

}  // namespace tavrin
