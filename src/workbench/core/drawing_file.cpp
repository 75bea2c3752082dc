#include "drawing_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstring>

namespace tavrin {

bool is_safe_cell_name(const QString& cell) {
    return !cell.isEmpty() && !cell.contains('/') && !cell.contains('\\') && !cell.contains(QStringLiteral("..")) &&
           !cell.contains(QChar(0));
}

QString drawing_file_path(const QString& data_folder, const QString& cell) {
    if (!is_safe_cell_name(cell)) return {};
    return data_folder + QStringLiteral("savedraw/") + cell;
}

QString write_drawing_file(const QString& path, const DrawingRecord& record) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("The folder %1 could not be created, so the drawing was not saved.")
            .arg(info.absolutePath());
    QByteArray bytes(kDrawingFileSize, '\0');
    std::memcpy(bytes.data(), &record.known_points, sizeof(KnownPoints));
    std::memcpy(bytes.data() + kCropRecordOffset, &record.crop, sizeof(CropRecord));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("The drawing file %1 could not be written: %2").arg(path, file.errorString());
    return {};
}

DrawingReadResult read_drawing_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("The drawing file %1 could not be read: %2").arg(path, file.errorString())};
    const QByteArray bytes = file.read(kDrawingFileSize + 1);
    if (bytes.size() != kDrawingFileSize)
        return {std::nullopt, QStringLiteral("The drawing file %1 holds %2 bytes instead of %3; it was not used.")
                                  .arg(path)
                                  .arg(bytes.size())
                                  .arg(kDrawingFileSize)};
    DrawingRecord r;
    std::memcpy(&r.known_points, bytes.constData(), sizeof(KnownPoints));
    std::memcpy(&r.crop, bytes.constData() + kCropRecordOffset, sizeof(CropRecord));
    return {r, {}};
}

}  // namespace tavrin
