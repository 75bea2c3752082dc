// The drawing file: exact size and layout, a round trip, and refusals.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include "workbench/core/drawing_file.h"

namespace tavrin {
namespace {

TEST(DrawingFile, RoundTripKeepsEveryByteAndTheLayout) {
    QTemporaryDir dir;
    DrawingRecord r;
    r.known_points.midline.count = 3;
    r.known_points.midline.x[2] = 500;
    r.known_points.top.y[19] = -7;
    r.known_points.weight[15] = 1000;
    r.crop = CropRecord{0, 0, 960, 640, 12, 34, 300, 200, -1};
    // The drawing goes in a savedraw folder under the given folder, named by the cell.
    const QString path = drawing_file_path(dir.path() + "/", "cell01AB");
    ASSERT_EQ(path, dir.path() + "/savedraw/cell01AB");
    ASSERT_TRUE(write_drawing_file(path, r).isEmpty());

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The layout is fixed: 2626 bytes whatever the record holds.
    ASSERT_EQ(bytes.size(), 2626);
    Long count;
    // The midline count is a 4-byte Long at offset 132.
    std::memcpy(&count, bytes.constData() + 132, 4);
    EXPECT_EQ(count, 3);
    Integer v[9];
    // The crop record is the last 18 bytes, nine 2-byte Integers from 2608 to the end: destination
    // x, y, width, height, then source x, y, width, height and width_governs.
    std::memcpy(v, bytes.constData() + 2608, 18);
    EXPECT_EQ(v[0], 0);  // destination x and y are always 0
    EXPECT_EQ(v[1], 0);
    EXPECT_EQ(v[2], 960);
    EXPECT_EQ(v[6], 300);
    EXPECT_EQ(v[8], -1);

    const auto back = read_drawing_file(path);
    ASSERT_TRUE(back.record) << back.error.toStdString();
    // KnownPoints are compared byte for byte, so every element survives, not only those set above.
    EXPECT_EQ(std::memcmp(&back.record->known_points, &r.known_points, sizeof(KnownPoints)), 0);
    EXPECT_EQ(back.record->crop, r.crop);

    // A new write overwrites the file whole.
    r.known_points.midline.count = 1;
    ASSERT_TRUE(write_drawing_file(path, r).isEmpty());
    EXPECT_EQ(read_drawing_file(path).record->known_points.midline.count, 1);
}

TEST(DrawingFile, ShortOrMissingFilesAndUnsafeNamesAreRefused) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/short";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(2000, '\0'));
    f.close();
    const auto r = read_drawing_file(path);
    EXPECT_FALSE(r.record);
    // A short file is refused with its actual size in the message.
    EXPECT_TRUE(r.error.contains("2000"));
    EXPECT_FALSE(read_drawing_file(dir.path() + "/none").record);
    // Names that are empty, hold a slash or backslash, begin with .. or contain a NUL give no
    // path.
    for (const char* bad : {"", "a/b", "..x", "a\\b"}) EXPECT_TRUE(drawing_file_path("/d/", bad).isEmpty()) << bad;
    EXPECT_TRUE(drawing_file_path("/d/", QString("a") + QChar(0)).isEmpty());
}

}  // namespace
}  // namespace tavrin
