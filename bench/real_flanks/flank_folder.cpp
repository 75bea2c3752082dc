/*
 * Reads a bench folder. labels.txt lists one extract per line as name, id and quality, skipping
 * blank lines and lines starting with #. Each name's .pgm in the same folder is loaded into the
 * picture's grey grid. Every problem throws std::runtime_error naming the path or the line, and a
 * folder with fewer than two pictures is also an error.
 */
#include "flank_folder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <stdexcept>

namespace tavrin::bench {

namespace {

[[noreturn]] void fail(const QString& why) { throw std::runtime_error(why.toStdString()); }

// Binary PGM, maxval 255, exactly the grid's size.
void read_pgm(const QString& path, Grid<double>& grey) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot read ") + path);
    const QByteArray bytes = f.readAll();
    // Header: magic, width, height, maxval, separated by white space (no comments).
    QList<QByteArray> fields;
    qsizetype at = 0;
    // Collects whitespace-separated tokens until four header fields are found or the bytes run
    // out.
    while (fields.size() < 4 && at < bytes.size()) {
        while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        const qsizetype start = at;
        while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        fields.push_back(bytes.mid(start, at - start));
    }
    // A PGM has exactly one white-space byte after maxval, so the pixels start right after it.
    ++at;  // the single white-space byte before the pixels
    const qsizetype n = qsizetype(kGridSize) * kGridSize;
    // Trailing bytes after the 65536 pixels are allowed; a short file is refused.
    if (fields.size() < 4 || fields[0] != "P5" || fields[1].toInt() != kGridSize || fields[2].toInt() != kGridSize ||
        fields[3].toInt() != 255 || bytes.size() - at < n)
        fail(path + QStringLiteral(" is not a 256 by 256 binary grey PGM with maxval 255"));
    const auto* px = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    for (int r = 1; r <= kGridSize; ++r)
        for (int c = 1; c <= kGridSize; ++c) grey(r, c) = px[qsizetype(r - 1) * kGridSize + (c - 1)];
}

}  // namespace

std::vector<FlankPicture> read_flank_folder(const QString& folder) {
    const QDir dir(folder);
    QFile labels(dir.filePath(QStringLiteral("labels.txt")));
    if (!labels.open(QIODevice::ReadOnly | QIODevice::Text)) fail(QStringLiteral("cannot read ") + labels.fileName());
    std::vector<FlankPicture> out;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    while (!labels.atEnd()) {
        const QString line = QString::fromUtf8(labels.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QStringList parts = line.split(space);
        // Columns after the third are ignored.
        if (parts.size() < 3) fail(QStringLiteral("labels.txt: not \"name id quality\": ") + line);
        // The name becomes a file name: no folder parts.
        if (parts[0].contains(u'/') || parts[0].contains(u'\\') || parts[0].contains(QStringLiteral("..")))
            fail(QStringLiteral("labels.txt: unusable name ") + parts[0]);
        FlankPicture p;
        p.name = parts[0];
        p.id = parts[1];
        p.quality = parts[2];
        read_pgm(dir.filePath(p.name + QStringLiteral(".pgm")), p.grey);
        out.push_back(std::move(p));
    }
    if (out.size() < 2) fail(QStringLiteral("labels.txt names fewer than two extracts"));
    return out;
}

}  // namespace tavrin::bench
