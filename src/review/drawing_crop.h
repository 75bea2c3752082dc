#pragma once
// The crop rectangle that the extraction window saved in a cell's drawing file
// ("savedraw/<cell>" in the data folder), read with the workbench's drawing-file
// reader; the review uses the source rectangle in photo pixels.
#include <QSize>
#include <QString>
#include <optional>
#include "shared/numeric_types.h"

namespace tavrin {

struct CropSource {
    Integer x = 0;
    Integer y = 0;
    Integer width = 0;
    Integer height = 0;
};

// data_folder + "savedraw/" + cell, with a final "A_HD" read as "1_HD" (the two
// head cells share one drawing). None when the cell is not a plain file name.
std::optional<QString> review_drawing_path(const QString& data_folder, const QString& cell);
// The exact name without the "A_HD" replacement (what a shift-click deletes).
std::optional<QString> exact_drawing_path(const QString& data_folder, const QString& cell);

// The crop's source rectangle; none when the file is missing or is not a whole
// drawing file.
std::optional<CropSource> read_drawing_crop(const QString& path);
// The same, checked against the photo of `photo` pixels that it is shown on: a crop
// that does not fit gives none and the operator's message naming the file.
std::optional<CropSource> read_drawing_crop(const QString& path, QSize photo, QString& mismatch);

}  // namespace tavrin
