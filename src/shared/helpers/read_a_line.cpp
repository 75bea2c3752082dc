#include "read_a_line.h"

#include <QByteArray>

namespace tavrin {

QString read_a_line(QIODevice& file) {
    QByteArray line;
    char byte = 0;
    while (file.getChar(&byte)) {
        if (byte == '\n') break;
        if (byte == '\r' || byte == '\0') {
            // Only an LF is taken with the line end: a lone CR must not swallow the
            // first character of the next line.
            char next = 0;
            if (file.peek(&next, 1) == 1 && next == '\n') file.getChar(&next);
            break;
        }
        line.append(byte);
    }
    return QString::fromLatin1(line);
}

}  // namespace tavrin
