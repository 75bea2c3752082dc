/*
 * Holds the persistent picture as RGB32 and a drawing of the same size as ARGB32 over it. plot
 * sends each pixel to one or the other by the persistent-drawing switch, while shown and composed
 * read the drawing over the persistent image.
 */
#include "photo_canvas.h"

#include <QPainter>
#include "raster.h"

namespace tavrin::workbench {

void PhotoCanvas::reset(const QImage& persistent) {
    persistent_ = persistent.convertToFormat(QImage::Format_RGB32);
    // The drawing matches the persistent image in size, so shown can read both at one coordinate.
    drawing_ = QImage(persistent_.size(), QImage::Format_ARGB32);
    drawing_.fill(Qt::transparent);
}

void PhotoCanvas::set_persistent(const QImage& img) {
    const QImage converted = img.convertToFormat(QImage::Format_RGB32);
    // A new size also replaces the drawing, through reset.
    if (converted.size() != persistent_.size()) {
        reset(converted);
        return;
    }
    persistent_ = converted;
}

QRgb PhotoCanvas::shown(int x, int y) const {
    const QRgb d = drawing_.pixel(x, y);
    // Any nonzero alpha counts as drawn, and the colour is shown at full alpha.
    return qAlpha(d) ? (d | 0xFF000000u) : persistent_.pixel(x, y);
}

QImage PhotoCanvas::composed() const {
    QImage out = persistent_.copy();
    if (out.isNull()) return out;
    QPainter p(&out);
    p.drawImage(0, 0, drawing_);
    return out;
}

void PhotoCanvas::clear_drawing() {
    if (!drawing_.isNull()) drawing_.fill(Qt::transparent);
}

void PhotoCanvas::plot(int x, int y, QRgb c, bool merge) {
    if (!contains(x, y)) return;
    // Merging ORs the colour bits, so a channel can only grow.
    if (merge) c |= shown(x, y);
    c |= 0xFF000000u;
    (persistent_drawing_ ? persistent_ : drawing_).setPixel(x, y, c);
}

void PhotoCanvas::plot_persistent(int x, int y, QRgb c) {
    if (contains(x, y)) persistent_.setPixel(x, y, c | 0xFF000000u);
}

void PhotoCanvas::line(int x0, int y0, int x1, int y1, QRgb c, int width) {
    raster::for_line(x0, y0, x1, y1, [&](int x, int y) {
        plot(x, y, c);
        if (width > 1) plot(x + 1, y, c), plot(x, y + 1, c), plot(x + 1, y + 1, c);
    });
}

void PhotoCanvas::fill_circle(int cx, int cy, int radius, QRgb c) {
    raster::for_disc(cx, cy, radius, [&](int x, int y) { plot(x, y, c); });
}

void PhotoCanvas::copy_rect(const QImage& source, int left, int top, int side) {
    // Pixels outside the picture or the source are skipped.
    for (int y = top; y < top + side; ++y)
        for (int x = left; x < left + side; ++x)
            if (contains(x, y) && raster::inside(source, x, y)) plot(x, y, source.pixel(x, y));
}

}  // namespace tavrin::workbench
