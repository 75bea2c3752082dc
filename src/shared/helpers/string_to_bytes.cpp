#include "string_to_bytes.h"

namespace tavrin {

std::optional<QString> string_to_bytes(const QString& text, Record80& record) {
    record.fill(0);
    if (text.size() > qsizetype(record.size()))
        return QStringLiteral("The text \"%1\" has %2 characters; at most %3 fit.")
            .arg(text, QString::number(text.size()), QString::number(record.size()));
    for (qsizetype k = 0; k < text.size(); ++k) {
        const char16_t c = text.at(k).unicode();
        if (c > 0xFF) {
            record.fill(0);
            return QStringLiteral("The text \"%1\" holds the character \"%2\", which has no single-byte code.")
                .arg(text, QString(text.at(k)));
        }
        record[size_t(k)] = Byte(c);
    }
    return std::nullopt;
}

}  // namespace tavrin
