// Photographs of today's cameras open; larger ones and cut-short files are reported.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include "workbench/core/photo_file.h"

namespace tavrin {
namespace {

// Encodes the image as JPEG into an in-memory byte array through a QBuffer, so tests can edit the
// bytes before they reach disk.
QByteArray jpeg_bytes(const QImage& image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", quality);
    return bytes;
}

QString write(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A 50-megapixel photograph (Qt refuses anything over 128 MB by default).
TEST(PhotoFile, FiftyMegapixelPhotographOpens) {
    QTemporaryDir dir;
    // 8660 x 5774 is about 50.0 million pixels; at 4 bytes each in RGB32 that is about 200 MB,
    // above Qt's default limit.
    QImage big(8660, 5774, QImage::Format_RGB32);
    big.fill(QColor(90, 120, 60));
    // A flat fill at quality 20 keeps the file small while the decoded size stays large.
    const QString path = write(dir, "big.jpg", jpeg_bytes(big, 20));
    // Frees the source pixels before reading.
    big = QImage();
    const PhotoRead r = read_photo(path);
    ASSERT_FALSE(r.image.isNull()) << r.error.toStdString();
    EXPECT_EQ(r.image.size(), QSize(8660, 5774));
    EXPECT_TRUE(r.warning.isEmpty());
}

TEST(PhotoFile, TooLargeAndCutShortPhotographsAreReported) {
    QTemporaryDir dir;
    QImage small(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) small.setPixel(x, y, qRgb(x % 256, y, (x * y) % 256));
    const QByteArray whole = jpeg_bytes(small, 90);

    // The frame header announces 20000 x 20000: refused from the header, with the size.
    QByteArray huge = whole;
    // Finds the baseline JPEG start-of-frame marker; after the 2-byte length and 1-byte precision,
    // height sits at offset 5 and width at 7.
    const qsizetype sof = huge.indexOf(QByteArrayView("\xFF\xC0"));
    ASSERT_GT(sof, 0);
    for (int at : {5, 7}) {  // height, then width, big-endian
        // 20000 splits into high byte 78 and low byte 32, since 78 * 256 + 32 = 20000.
        huge[sof + at] = char(20000 >> 8);
        huge[sof + at + 1] = char(20000 & 0xFF);
    }
    const PhotoRead h = read_photo(write(dir, "huge.jpg", huge));
    EXPECT_TRUE(h.image.isNull());
    EXPECT_TRUE(h.error.contains("too large") && h.error.contains("20000 x 20000") &&
                h.error.contains("400.0 megapixels") && h.error.contains("huge.jpg"))
        << h.error.toStdString();

    const PhotoRead ok = read_photo(write(dir, "whole.jpg", whole));
    EXPECT_FALSE(ok.image.isNull());
    EXPECT_TRUE(ok.warning.isEmpty());

    // Keeping two thirds keeps the header but drops the end of the scan data, so an image is still
    // expected, with a warning.
    const PhotoRead cut = read_photo(write(dir, "cut.jpg", whole.left(whole.size() * 2 / 3)));
    ASSERT_FALSE(cut.image.isNull()) << cut.error.toStdString();
    EXPECT_TRUE(cut.warning.contains("cut short") && cut.warning.contains("cut.jpg")) << cut.warning.toStdString();

    // Never written, so the read fails with an error naming the file.
    const PhotoRead none = read_photo(dir.filePath("none.jpg"));
    EXPECT_TRUE(none.image.isNull());
    EXPECT_TRUE(none.error.contains("none.jpg"));
}

}  // namespace
}  // namespace tavrin
