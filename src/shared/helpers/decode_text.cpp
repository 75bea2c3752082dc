/*
 * Decodes the bytes as UTF-8, falls back to Latin-1 on any invalid sequence, then drops one
 * leading byte-order mark.
 */
#include "shared/helpers/decode_text.h"

#include <QStringDecoder>

namespace tavrin {

QString decode_text_file(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

}  // namespace tavrin
