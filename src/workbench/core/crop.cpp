/*
 * Turns two corners marked on the stretched photograph into a crop record in photograph pixels.
 * The shorter side is widened so the source keeps the picture's aspect. It also draws either the
 * crop or the whole photograph for display. compute_crop makes the record and the magnification,
 * saved_crop_magnification gets the magnification back from a stored record, and render_crop draws
 * from such a record.
 */
#include "crop.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include "rounding.h"

namespace tavrin::workbench {
namespace {
// The record's fields are 16-bit, so each stored value must lie in -32768 .. 32767.
bool fits16(long v) { return v >= -32768 && v <= 32767; }
}  // namespace

std::optional<CropResult> compute_crop(QPoint c0, QPoint c1, QSize crop_box, QSize photo, QSize picture) {
    const double Cw = crop_box.width(), Ch = crop_box.height();
    const double W = photo.width(), H = photo.height();
    const long pw = picture.width(), ph = picture.height();
    if (Cw <= 0 || Ch <= 0 || pw <= 0 || ph <= 0 || W <= 0 || H <= 0) return std::nullopt;
    const double aspect = double(pw) / double(ph);
    const double x0 = std::min(c0.x(), c1.x()), y0 = std::min(c0.y(), c1.y());
    const double dx = std::abs(c1.x() - c0.x()), dy = std::abs(c1.y() - c0.y());
    if (dx <= 0 || dy <= 0) return std::nullopt;
    // Corners are scaled from crop-box pixels to photograph pixels. Example: crop box 600 x 400,
    // photo 3000 x 2000, corners (100, 100) and (400, 200) give sw = 1500 and sh = 500.
    long sw = std::max(1L, round_even(dx / Cw * W));
    long sh = std::max(1L, round_even(dy / Ch * H));
    CropResult out;
    // A source wider than the picture's aspect keeps its width and gains height. In the example
    // 1500 / 500 = 3 > 1.5, so sh becomes 1000, the magnification is 600 / 300 = 2, and the source
    // origin is (500, 500).
    if (double(sw) / double(sh) > aspect) {
        sh = std::max(1L, round_even(double(sw) / aspect));
        out.magnification = Single(Cw / dx);
        out.record.width_governs = -1;
    } else {
        sw = std::max(1L, round_even(double(sh) * aspect));
        out.magnification = Single(Ch / dy);
        out.record.width_governs = 0;
    }
    const long sx = round_even(x0 / Cw * W), sy = round_even(y0 / Ch * H);
    for (long v : {pw, ph, sx, sy, sw, sh})
        if (!fits16(v)) return std::nullopt;
    out.record.dest_width = Integer(pw);
    out.record.dest_height = Integer(ph);
    out.record.source_x = Integer(sx);
    out.record.source_y = Integer(sy);
    out.record.source_width = Integer(sw);
    out.record.source_height = Integer(sh);
    return out;
}

Single saved_crop_magnification(const CropRecord& crop, QSize photo) {
    if (crop.width_governs == -1) return crop.source_width > 0 ? Single(double(photo.width()) / crop.source_width) : 1.0f;
    return crop.source_height > 0 ? Single(double(photo.height()) / crop.source_height) : 1.0f;
}

QImage render_crop(const QImage& photo, const CropRecord& crop, QSize picture) {
    // Sizes below 1 are raised to 1 so the image can be made. The photo is drawn shifted by minus
    // the source origin, so only the source rectangle lands on the black image.
    const int sw = std::max<int>(1, crop.source_width), sh = std::max<int>(1, crop.source_height);
    QImage source(sw, sh, QImage::Format_RGB32);
    source.fill(Qt::black);
    {
        QPainter p(&source);
        p.drawImage(QPoint(-crop.source_x, -crop.source_y), photo);
    }
    return source.scaled(picture, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}

QImage render_whole(const QImage& photo, QSize box) {
    return photo.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}

}  // namespace tavrin::workbench
