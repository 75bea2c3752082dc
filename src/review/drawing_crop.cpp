#include "review/drawing_crop.h"
#include <QFile>
#include <QtEndian>
#include "review/photo_table.h"

namespace tavrin {

std::optional<QString> exact_drawing_path(const QString& data_folder, const QString& cell) {
    if (!is_plain_file_name(cell)) return std::nullopt;
    return data_folder + QStringLiteral("savedraw/") + cell;
}

std::optional<QString> review_drawing_path(const QString& data_folder, const QString& cell) {
    if (!is_plain_file_name(cell)) return std::nullopt;
    QString name = cell;
    if (name.endsWith(QStringLiteral("A_HD"))) name = name.left(name.size() - 4) + QStringLiteral("1_HD");
    return data_folder + QStringLiteral("savedraw/") + name;
}

std::optional<CropSource> read_drawing_crop(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < kDrawingFileBytes || !f.seek(kKnownPointsBytes))
        return std::nullopt;
    const QByteArray bytes = f.read(kCropRecordBytes);
    if (bytes.size() != kCropRecordBytes) return std::nullopt;
    auto field = [&](int index) { return qFromLittleEndian<qint16>(bytes.constData() + 2 * index); };
    // Fields 0..3 are the destination rectangle, 4..7 the source, 8 which side governs.
    return CropSource{field(4), field(5), field(6), field(7)};
}

}  // namespace tavrin
