#pragma once
// Text files that the operator may have written by hand (korvix.ini, DataFolder.txt):
// UTF-8, or else a single-byte code page, read as Latin-1 so that every byte keeps
// its character; a leading byte-order mark is dropped.
#include <QByteArray>
#include <QString>

namespace tavrin {

QString decode_text_file(const QByteArray& bytes);

}  // namespace tavrin
