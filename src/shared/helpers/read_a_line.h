#pragma once
// One text line from a file read byte by byte. The line ends at CR, NUL or LF, or at
// the end of the file; an LF straight after a CR or NUL belongs to that line end.
// Bytes are taken as Latin-1 characters.
#include <QIODevice>
#include <QString>

namespace tavrin {

// Returns the line without its end. At the end of the file it returns an empty
// text; callers test atEnd() before each call.
QString read_a_line(QIODevice& file);

}  // namespace tavrin
