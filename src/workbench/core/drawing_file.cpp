/*
 * Saves and loads the fixed-size drawing record: KnownPoints at offset 0, then the crop record,
 * both copied as raw bytes. Writing builds one buffer and hands it to replace_file. Reading checks
 * only the length before decoding. The photo-size overload then applies crop_record_problem, whose
 * checks decide whether a stored crop could have come from that photograph. Each failure comes
 * back as a message for the operator.
 */
#include "drawing_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include "shared/helpers/write_all.h"

namespace tavrin {

// Rejects names that could reach outside savedraw/: separators of either kind, any "..", or an
// embedded NUL.
bool is_safe_cell_name(const QString& cell) {
    return !cell.isEmpty() && !cell.contains('/') && !cell.contains('\\') && !cell.contains(QStringLiteral("..")) &&
           !cell.contains(QChar(0));
}

QString drawing_file_path(const QString& data_folder, const QString& cell) {
    if (!is_safe_cell_name(cell)) return {};
    // No separator is added here, so data_folder must already end in "/".
    return data_folder + QStringLiteral("savedraw/") + cell;
}

QString write_drawing_file(const QString& path, const DrawingRecord& record) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("The folder %1 could not be created, so the drawing was not saved.")
            .arg(info.absolutePath());
    // Both records are copied into one buffer of exactly kDrawingFileSize bytes; the header's
    // static_asserts make them fill it with no gap.
    QByteArray bytes(kDrawingFileSize, '\0');
    std::memcpy(bytes.data(), &record.known_points, sizeof(KnownPoints));
    std::memcpy(bytes.data() + kCropRecordOffset, &record.crop, sizeof(CropRecord));
    // A nonzero code from replace_file means failure, and system_reason turns it into text for the
    // message.
    if (const int error = replace_file(QFile::encodeName(path).toStdString(),
                                       std::string_view(bytes.constData(), size_t(bytes.size()))))
        return QStringLiteral("The drawing file %1 could not be written: %2")
            .arg(path, QString::fromLocal8Bit(system_reason(error).c_str()));
    return {};
}

DrawingReadResult read_drawing_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("The drawing file %1 could not be read: %2").arg(path, file.errorString())};
    // One byte more than the record is asked for, so a longer file shows up as a wrong size
    // instead of being cut to fit.
    const QByteArray bytes = file.read(kDrawingFileSize + 1);
    const std::optional<DrawingRecord> record = decode_drawing(bytes);
    if (!record)
        return {std::nullopt, QStringLiteral("The drawing file %1 holds %2 bytes instead of %3; it was not used.")
                                  .arg(path)
                                  .arg(bytes.size())
                                  .arg(kDrawingFileSize)};
    return {record, {}};
}

DrawingReadResult read_drawing_file(const QString& path, QSize photo) {
    DrawingReadResult read = read_drawing_file(path);
    if (!read.record) return read;
    // A record whose crop does not fit the photograph is refused whole, known points included.
    if (QString mismatch = drawing_photo_mismatch(path, read.record->crop, photo); !mismatch.isEmpty())
        return {std::nullopt, std::move(mismatch)};
    return read;
}

QString drawing_photo_mismatch(const QString& path, const CropRecord& crop, QSize photo) {
    const QString problem = crop_record_problem(crop, photo);
    if (problem.isEmpty()) return {};
    return QStringLiteral("The drawing file %1 does not fit the photograph (%2 x %3 pixels): %4. It was not used.")
        .arg(path)
        .arg(photo.width())
        .arg(photo.height())
        .arg(problem);
}

std::optional<DrawingRecord> decode_drawing(const QByteArray& bytes) {
    // Only the length is checked; the contents are taken as they are.
    if (bytes.size() != kDrawingFileSize) return std::nullopt;
    DrawingRecord r;
    std::memcpy(&r.known_points, bytes.constData(), sizeof(KnownPoints));
    std::memcpy(&r.crop, bytes.constData() + kCropRecordOffset, sizeof(CropRecord));
    return r;
}

QString crop_record_problem(const CropRecord& c, QSize photo) {
    if (c.dest_width < 1 || c.dest_height < 1)
        return QStringLiteral("its crop is shown on %1 x %2 pixels").arg(c.dest_width).arg(c.dest_height);
    const long sx = c.source_x, sy = c.source_y, sw = c.source_width, sh = c.source_height;
    const QString source = QStringLiteral("its crop of %1 x %2 pixels at (%3, %4)").arg(sw).arg(sh).arg(sx).arg(sy);
    // Example: a source origin at x = 3000 on a 3000-pixel-wide photograph is outside, since valid
    // x runs 0 .. 2999.
    if (sw < 1 || sh < 1 || sx < 0 || sy < 0 || sx >= photo.width() || sy >= photo.height())
        return source + QStringLiteral(" lies outside the photograph");
    // The crop keeps the destination's proportions; one pixel either way is rounding.
    const bool width_governs = c.width_governs != 0;
    const long governing = width_governs ? sw : sh, limit = width_governs ? photo.width() : photo.height();
    // Example: width governs, sw = 1500, destination 600 x 400: other_limit = 1500 * 400 / 600 =
    // 1000, so any sh up to 1002 passes.
    const double other_limit = width_governs ? double(governing) * c.dest_height / c.dest_width
                                             : double(governing) * c.dest_width / c.dest_height;
    if (governing > limit + 1 || (width_governs ? sh : sw) > other_limit + 2)
        return source + QStringLiteral(" is larger than the photograph allows");
    // Neither side may reach past the photograph grown to the marking box's
    // proportions (the most a crop widens it), whatever destination the record names:
    // the picture of the crop is made at the source's size.
    const double grown_width = std::max<double>(photo.width(), photo.height() * kMarkingBoxAspect);
    // Example: a 3000 x 2000 photo gives 3000 x 2000, and a 2000 x 2000 photo gives max(2000,
    // 3000) = 3000 by max(2000, 1333) = 2000.
    const double grown_height = std::max<double>(photo.height(), photo.width() / kMarkingBoxAspect);
    if (sw > grown_width + 2 || sh > grown_height + 2)
        return source + QStringLiteral(" is larger than the photograph allows");
    return {};
}

}  // namespace tavrin
