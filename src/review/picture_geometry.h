#pragma once
// Geometry of the review pictures: which rectangle of a photo fills a picture box,
// the picture drawn from it, and the places of the library thumbnails.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <optional>
#include "review/drawing_crop.h"

namespace tavrin {

// A rectangle of the photo; negative width and height turn the picture half round,
// the origin then naming the rectangle's bottom-right corner.
struct SourceRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const SourceRect&) const = default;
};

// -1 (turned half round) for a dorsal picture facing right, else 1.
int review_flip(const QString& facing, const QString& side);

// The rectangle of a photo of `photo` pixels shown in a box of `box` pixels: the
// crop when it has a size and an origin inside the photo (x and y above 0), else the
// whole photo at the top-left of a rectangle of the box's proportions.
SourceRect review_source_rect(const std::optional<CropSource>& crop, QSize photo, QSize box, int flip);

// The picture for a box of `box` pixels: the source rectangle stretched over the
// whole box; where the rectangle lies outside the photo the box shows `background`.
QImage render_review_picture(const QImage& photo, const SourceRect& source, QSize box,
                             const QColor& background = QColor(Qt::black));

// Place of thumbnail k (1 to 8) when n thumbnails are laid out: two rows of four
// from the top-left; 508 by 339 pixels for two, 338 by 225 for three, else 254 by 169.
QRect thumbnail_place(int n, int k);

// The counting pass's key of a picture: photo, facing, side and crop size together.
QString library_picture_key(const QString& photo, const QString& facing, const QString& side,
                            const std::optional<CropSource>& crop);

}  // namespace tavrin
