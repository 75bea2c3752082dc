#pragma once
// Files the review reads, made for tests: photographs with four coloured quarters and
// drawing files holding a crop.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <array>
#include <ostream>
#include "workbench/core/drawing_file.h"

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tavrin::testing {

// Quarters: top-left red, top-right green, bottom-left blue, bottom-right yellow.
inline QImage quartered_photo(int width, int height) {
    QImage img(width, height, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, width / 2, height / 2, Qt::red);
    p.fillRect(width / 2, 0, width - width / 2, height / 2, Qt::green);
    p.fillRect(0, height / 2, width / 2, height - height / 2, Qt::blue);
    p.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::yellow);
    return img;
}

inline void write_photo(const QString& folder, const QString& photo, int width = 300, int height = 200) {
    QDir().mkpath(folder);
    quartered_photo(width, height).save(folder + photo + ".jpg", "JPG", 95);
}

// A drawing file of the full size whose crop record holds the source rectangle.
inline void write_drawing(const QString& data_folder, const QString& cell, qint16 sx, qint16 sy, qint16 sw,
                          qint16 sh, qint64 size = kDrawingFileSize) {
    QDir().mkpath(data_folder + "savedraw");
    QByteArray bytes(kDrawingFileSize, '\0');
    const std::array<qint16, 9> crop{0, 0, 400, 300, sx, sy, sw, sh, -1};
    for (int i = 0; i < 9; ++i) qToLittleEndian<qint16>(crop[size_t(i)], bytes.data() + kCropRecordOffset + 2 * i);
    QFile f(data_folder + "savedraw/" + cell);
    f.open(QIODevice::WriteOnly);
    f.write(bytes.left(int(size)));
}

// The colour at a point of a picture, as a name ("red", "green", "blue", "yellow",
// "black", or "other"), tolerant of JPEG noise.
inline QString colour_at(const QImage& img, int x, int y) {
    const QColor c = img.pixelColor(x, y);
    auto hi = [](int v) { return v > 170; };
    auto lo = [](int v) { return v < 85; };
    if (hi(c.red()) && lo(c.green()) && lo(c.blue())) return "red";
    if (lo(c.red()) && hi(c.green()) && lo(c.blue())) return "green";
    if (lo(c.red()) && lo(c.green()) && hi(c.blue())) return "blue";
    if (hi(c.red()) && hi(c.green()) && lo(c.blue())) return "yellow";
    if (lo(c.red()) && lo(c.green()) && lo(c.blue())) return "black";
    return "other";
}

}  // namespace tavrin::testing
