#pragma once
// Derived copies of the SIFT key files: the matcher's prepared key list in binary,
// kept in <data folder>SiftLib/.keycache/<cell> with the size, modification and
// change times and file number of the key file it was made from. Reading a copy is
// one read and a few copies, a small part of parsing the text and preparing the list.
// A key file that differs in any of these, or a copy of another layout or a damaged
// one, is parsed again and its copy made anew (written under a temporary name and
// renamed, so that program instances and threads never see half a copy). Where the
// copy cannot be written, the key file is simply parsed every time.
#include <QString>
#include <sys/stat.h>
#include "outside/rankmill/key_list.h"
#include "pattern/key_file.h"

namespace tavrin {

// The key file at `path` as the matcher's key list, through its copy. False, with the
// reason in `error`, when the key file cannot be read.
bool read_key_list_cached(const QString& path, rankmill::KeyList& out, QString& error);
// The same with the key file's stat(2) that the caller has just made (`seen`), which
// saves making it again.
bool read_key_list_cached(const QString& path, const struct stat& seen, rankmill::KeyList& out, QString& error);

// A key file's key points as the matcher's key list.
rankmill::KeyList key_list_of(const KeyFile& file);

// Where the copy of a key file lies.
QString key_cache_path(const QString& key_file_path);

}  // namespace tavrin
