/*
 * Works out which part of a photo fills a review picture box and draws it. review_flip gives the
 * sign that review_source_rect puts on the rectangle's width and height, and render_review_picture
 * reads a negative width back as a half turn. thumbnail_place lays out up to eight library
 * thumbnails, and library_picture_key joins a picture's fields into one text.
 */
#include "review/picture_geometry.h"
#include <QPainter>
#include <cmath>

namespace tavrin {

int review_flip(const QString& facing, const QString& side) {
    return facing == QStringLiteral("R") && side == QStringLiteral("M") ? -1 : 1;
}

SourceRect review_source_rect(const std::optional<CropSource>& crop, QSize photo, QSize box, int flip) {
    const int f = flip < 0 ? -1 : 1;
    // The crop is used only with a nonzero size and an origin above 0 on both axes; otherwise the
    // whole photo is fitted to the box.
    if (crop && crop->width != 0 && crop->height != 0 && crop->x > 0 && crop->y > 0) {
        const int sw = crop->width, sh = crop->height;
        // Example: x 40, width 100: with f 1 the result is {40, …, 100}; with f -1 it is {140, …,
        // -100}, so the origin is the crop's right edge.
        return {crop->x + (sw - f * sw) / 2, crop->y + (sh - f * sh) / 2, f * sw, f * sh};
    }
    const int wp = photo.width(), hp = photo.height();
    int w = wp, h = hp;
    // A box or photo without area has no proportions; the photo is then shown as it is.
    if (wp > 0 && hp > 0 && box.width() > 0 && box.height() > 0) {
        const double rw = double(wp) / hp;
        const double rd = double(box.width()) / box.height();
        // Example: photo 300x200 (1.5) in box 400x200 (2.0) gives w 400, so the rectangle reaches
        // past the photo on the right; photo 400x200 in box 300x200 gives h round(400/1.5) = 267.
        if (rw > rd) {
            h = int(std::nearbyint(wp / rd));
        } else {
            w = int(std::nearbyint(hp * rd));
        }
    }
    // With f -1 the origin is (wp, hp), the photo's bottom-right corner.
    return {wp * (1 - f) / 2, hp * (1 - f) / 2, f * w, f * h};
}

QImage render_review_picture(const QImage& photo, const SourceRect& source, QSize box, const QColor& background) {
    if (box.isEmpty()) return {};
    QImage out(box, QImage::Format_RGB32);
    out.fill(background);
    if (photo.isNull() || source.width == 0 || source.height == 0) return out;

    const bool turned = source.width < 0;
    // The rectangle as it lies in the photo, upright.
    const QRectF src = QRectF(source.x, source.y, source.width, source.height).normalized();
    // Only the part that overlaps the photo is drawn; everything else keeps the background fill.
    const QRectF inside = src.intersected(QRectF(QPointF(0, 0), QSizeF(photo.size())));
    if (!inside.isEmpty()) {
        // Example: a source 400 wide in a box 200 wide gives sx 0.5, so the overlap is drawn at
        // half size at its offset from src.
        const double sx = box.width() / src.width();
        const double sy = box.height() / src.height();
        const QRectF target((inside.left() - src.left()) * sx, (inside.top() - src.top()) * sy, inside.width() * sx,
                            inside.height() * sy);
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, photo, inside);
    }
    // Reversing both directions turns the picture half round (never a mirror image).
    return turned ? out.mirrored(true, true) : out;
}

QRect thumbnail_place(int n, int k) {
    const int width = n == 2 ? 508 : (n == 3 ? 338 : 254);
    // Example: 508 * 2/3 = 338.67, rounded to 339.
    const int height = int(std::nearbyint(width * 2.0 / 3.0));
    const bool first_row = k <= 4;
    // Example: n 2, k 6 gives x 508, y 339.
    return QRect(width * (first_row ? k - 1 : k - 5), first_row ? 0 : height, width, height);
}

QString library_picture_key(const QString& photo, const QString& facing, const QString& side,
                            const std::optional<CropSource>& crop) {
    const int w = crop ? crop->width : 0;
    const int h = crop ? crop->height : 0;
    // Without a crop both sizes are 0, and the numbers are joined with no separator.
    return photo + facing + side + QString::number(w) + QString::number(h);
}

}  // namespace tavrin
