#pragma once
// The drawing file "savedraw/<cell>" in the data folder: everything marked on one
// photograph (known_points) and the crop rectangles (crop_record), 2,626 bytes,
// little-endian, no header. Written to a temporary name and renamed into place; read
// back by Retrieve and by the review screen (for the crop).
#include <QByteArray>
#include <QSize>
#include <QString>
#include <bit>
#include <cstddef>
#include <optional>
#include "outside/morphan/known_points.h"
#include "shared/numeric_types.h"

namespace tavrin {

// The destination rectangle in the marking box and the source rectangle in the
// photograph's own pixels.
struct CropRecord {
    Integer dest_x = 0;
    Integer dest_y = 0;
    Integer dest_width = 0;
    Integer dest_height = 0;
    Integer source_x = 0;
    Integer source_y = 0;
    Integer source_width = 0;
    Integer source_height = 0;
    Integer width_governs = 0;  // -1: the crop's width decided the enlargement, 0: its height
    bool operator==(const CropRecord&) const = default;
};
static_assert(sizeof(CropRecord) == 18);
static_assert(offsetof(CropRecord, source_x) == 8);
static_assert(offsetof(CropRecord, width_governs) == 16);

inline constexpr int kDrawingFileSize = 2626;
inline constexpr int kCropRecordOffset = 2608;
static_assert(sizeof(KnownPoints) == kCropRecordOffset);
static_assert(sizeof(KnownPoints) + sizeof(CropRecord) == kDrawingFileSize);
// The records are copied byte for byte; the file is little-endian.
static_assert(std::endian::native == std::endian::little);

struct DrawingRecord {
    KnownPoints known_points{};
    CropRecord crop{};
};

// A cell name that can become a file name: not empty, no "/", "\", "..", or NUL.
bool is_safe_cell_name(const QString& cell);
// data_folder (ending in "/") & "savedraw/" & cell; empty when the cell name is unsafe.
QString drawing_file_path(const QString& data_folder, const QString& cell);

// Writes the whole record (creating "savedraw/" when missing). Returns an empty string
// on success, else the operator's message.
QString write_drawing_file(const QString& path, const DrawingRecord& record);

struct DrawingReadResult {
    std::optional<DrawingRecord> record;
    QString error;
};
// A missing file or one of another length than 2,626 bytes gives an error message.
DrawingReadResult read_drawing_file(const QString& path);
// The same, with the crop record checked against the photograph it belongs to
// (crop_record_problem); a crop that does not fit refuses the whole file.
DrawingReadResult read_drawing_file(const QString& path, QSize photo);

// The records of a file's bytes; none for another length than 2,626 bytes.
std::optional<DrawingRecord> decode_drawing(const QByteArray& bytes);

// Width : height of the marking box, which every crop keeps (picture_box_size).
inline constexpr double kMarkingBoxAspect = 1.5;

// Empty when the crop can have been made on a photograph of `photo` pixels: a
// destination with an area, the source origin inside the photograph, and the source
// no larger than the crop can make it (its governing side within the photograph,
// the other side in the destination's proportions, and both sides within the
// photograph widened to the marking box's proportions). Else what is wrong.
QString crop_record_problem(const CropRecord& crop, QSize photo);
// The operator's message, naming the file, when the file's crop does not fit; else empty.
QString drawing_photo_mismatch(const QString& path, const CropRecord& crop, QSize photo);

}  // namespace tavrin
