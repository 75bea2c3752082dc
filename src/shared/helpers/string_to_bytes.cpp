/*
 * Encodes the text with the file-system codec and copies the bytes into a zero-filled 80-byte
 * record.
 */
#include "string_to_bytes.h"

#include <QFile>
#include <algorithm>

namespace tavrin {

std::optional<Record80> string_to_bytes(const QString& text) {
    const QByteArray bytes = QFile::encodeName(text);
    if (bytes.size() > kRecord80Bytes || bytes.contains('\0')) return std::nullopt;
    Record80 record{};
    std::copy(bytes.begin(), bytes.end(), record.begin());
    return record;
}

}  // namespace tavrin
