#pragma once
// Derived copies of the SIFT key files: the parsed key points in binary, kept in
// <data folder>SiftLib/.keycache/<cell> with the size, modification and change times
// and file number of the key file they were made from. Reading a copy costs a small
// part of parsing the text. A key file that differs in any of these is parsed again
// and its copy made anew (written under a temporary name and renamed, so that program
// instances and threads never see half a copy). Where the copy cannot be written, the
// key file is simply parsed every time.
#include <QString>
#include "pattern/key_file.h"

namespace tavrin {

// read_key_file through the copy. `path` is the key file.
bool read_key_file_cached(const QString& path, KeyFile& out, QString& error);

// Where the copy of a key file lies.
QString key_cache_path(const QString& key_file_path);

}  // namespace tavrin
