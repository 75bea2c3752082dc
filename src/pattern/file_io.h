#pragma once
// Whole-file writes that never leave half a file under the final name.
#include <QString>
#include <vector>
#include "shared/helpers/write_all.h"
#include "shared/numeric_types.h"

namespace tavrin {

// Writes the parts one after another to a temporary file beside `path` and renames
// it into place, synced to the disk unless told otherwise. Empty on success, else a
// message.
QString write_file_atomically(const QString& path, const std::vector<const std::vector<Byte>*>& parts,
                              Sync sync = Sync::to_disk);
inline QString write_file_atomically(const QString& path, const std::vector<Byte>& bytes, Sync sync = Sync::to_disk) {
    return write_file_atomically(path, {&bytes}, sync);
}

// Moves `from` to `to`, replacing `to`. Across file systems the copy goes through a
// temporary file, so `to` is either the old or the complete new file.
QString move_file_into_place(const QString& from, const QString& to);

// Creates the folder (and its parents) when missing. Empty on success.
QString ensure_folder(const QString& folder);

// The whole file; false and why when it cannot be read (a folder included), and then
// `missing` (when given) says whether it does not exist.
bool read_file_bytes(const QString& path, std::vector<Byte>& out, QString& error, bool* missing = nullptr);

}  // namespace tavrin
