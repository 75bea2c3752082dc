#pragma once
// Reading a photograph for the extraction window and the review: camera photos of
// well over Qt's default 128 MB image limit open, larger ones are refused with their
// size before anything is decoded, and a JPEG cut short is reported.
#include <QImage>
#include <QString>

namespace tavrin {

// The largest photograph that opens (decoded to 4 bytes a pixel: 600 MB).
inline constexpr qint64 kMaxPhotoPixels = 150'000'000;

struct PhotoRead {
    QImage image;     // null when the photograph cannot be used
    QString error;    // why not, naming the file
    QString warning;  // set for a photograph that opened but is incomplete
};

PhotoRead read_photo(const QString& path);

// True for JPEG bytes whose last scan has no end marker after it: a file cut short,
// which the decoder fills in without a word.
bool jpeg_cut_short(const QByteArray& bytes);

}  // namespace tavrin
