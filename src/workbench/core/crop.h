#pragma once
// The crop: two corners marked on the whole photograph (shown stretched in the crop
// box) become a source rectangle of the photograph with the marking box's aspect,
// enlarged into the marking box.
#include <QImage>
#include <QPoint>
#include <QSize>
#include <optional>
#include "drawing_file.h"

namespace tavrin::workbench {

struct CropResult {
    CropRecord record;
    Single magnification = 1;  // photograph size / crop size along the governing axis
};

// corners in crop-box pixels; crop_box the crop box's size (equal to the marking
// box's, `picture`); photo the photograph's pixel size. The smaller x and the smaller
// y make the origin, so the corners may be given in any order. None when the marked
// rectangle has no width or no height, or does not fit the record's 16-bit fields.
std::optional<CropResult> compute_crop(QPoint c0, QPoint c1, QSize crop_box, QSize photo, QSize picture);

// The magnification of a saved crop (Retrieve): W / source width when the width
// governed, else H / source height; 1 for a record without a source size.
Single saved_crop_magnification(const CropRecord& crop, QSize photo);

// The photograph's source rectangle stretched over a picture of `picture` size; parts
// of the rectangle beyond the photograph show black.
QImage render_crop(const QImage& photo, const CropRecord& crop, QSize picture);

// The whole photograph stretched over the crop box.
QImage render_whole(const QImage& photo, QSize box);

}  // namespace tavrin::workbench
