/*
 * Finds a cell's drawing file in the data folder and reads the crop rectangle saved in it,
 * optionally checking it against the photo it will be drawn on.
 */
#include "review/drawing_crop.h"
#include "workbench/core/drawing_file.h"

namespace tavrin {

std::optional<QString> exact_drawing_path(const QString& data_folder, const QString& cell) {
    if (!is_safe_cell_name(cell)) return std::nullopt;
    return drawing_file_path(data_folder, cell);
}

std::optional<QString> review_drawing_path(const QString& data_folder, const QString& cell) {
    if (!is_safe_cell_name(cell)) return std::nullopt;
    QString name = cell;
    // The last four characters are replaced, so only a trailing "A_HD" changes: "12A_HD" becomes
    // "121_HD".
    if (name.endsWith(QStringLiteral("A_HD"))) name = name.left(name.size() - 4) + QStringLiteral("1_HD");
    return drawing_file_path(data_folder, name);
}

namespace {
// With photo null no check is made; with a photo, mismatch must point to a string, and any
// non-empty message it receives rejects the crop.
std::optional<CropSource> read_crop(const QString& path, const QSize* photo, QString* mismatch) {
    const DrawingReadResult read = read_drawing_file(path);
    if (!read.record) return std::nullopt;
    const CropRecord& c = read.record->crop;
    if (photo) {
        *mismatch = drawing_photo_mismatch(path, c, *photo);
        if (!mismatch->isEmpty()) return std::nullopt;
    }
    return CropSource{c.source_x, c.source_y, c.source_width, c.source_height};
}
}  // namespace

std::optional<CropSource> read_drawing_crop(const QString& path) { return read_crop(path, nullptr, nullptr); }

std::optional<CropSource> read_drawing_crop(const QString& path, QSize photo, QString& mismatch) {
    return read_crop(path, &photo, &mismatch);
}

}  // namespace tavrin
