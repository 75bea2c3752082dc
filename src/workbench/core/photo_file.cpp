#include "photo_file.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace tavrin {

bool jpeg_cut_short(const QByteArray& bytes) {
    // Markers: start of scan FF DA, end of image FF D9. Inside the scan data every FF
    // byte is followed by 00 or a restart marker, so FF D9 there is the true end.
    if (!bytes.startsWith(QByteArrayView("\xFF\xD8"))) return false;  // not a JPEG
    const qsizetype scan = bytes.lastIndexOf(QByteArrayView("\xFF\xDA"));
    return scan >= 0 && bytes.indexOf(QByteArrayView("\xFF\xD9"), scan + 2) < 0;
}

PhotoRead read_photo(const QString& path) {
    PhotoRead out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("The photograph %1 could not be read: %2").arg(path, file.errorString());
        return out;
    }
    QByteArray bytes = file.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    const qint64 pixels = qint64(size.width()) * size.height();
    if (size.isValid() && pixels > kMaxPhotoPixels) {
        out.error = QStringLiteral("The photograph %1 is too large to open: %2 x %3 pixels (%4 megapixels); "
                                   "photographs up to %5 megapixels open.")
                        .arg(path)
                        .arg(size.width())
                        .arg(size.height())
                        .arg(double(pixels) / 1e6, 0, 'f', 1)
                        .arg(kMaxPhotoPixels / 1'000'000);
        return out;
    }
    // In megabytes, for the decoded picture at 4 bytes a pixel.
    reader.setAllocationLimit(int(kMaxPhotoPixels * 4 / (1024 * 1024)) + 1);
    out.image = reader.read();
    if (out.image.isNull()) {
        out.error = QStringLiteral("The photograph %1 could not be read: %2").arg(path, reader.errorString());
        return out;
    }
    if (jpeg_cut_short(bytes))
        out.warning = QStringLiteral("The photograph %1 is cut short: the file ends before the end of the picture, "
                                     "so its lower part is missing and shown filled in.")
                          .arg(path);
    return out;
}

}  // namespace tavrin
