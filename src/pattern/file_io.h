#pragma once
// Whole-file writes that never leave half a file under the final name.
#include <QString>
#include <vector>
#include "shared/numeric_types.h"

namespace tavrin {

// Writes the parts one after another to a temporary file beside `path` and renames
// it into place. Empty on success, else a message.
QString write_file_atomically(const QString& path, const std::vector<const std::vector<Byte>*>& parts);
inline QString write_file_atomically(const QString& path, const std::vector<Byte>& bytes) {
    return write_file_atomically(path, {&bytes});
}

// The new files of one save: each is written (or moved) beside its place under
// "<name>.part", and all are put in place together once every one of them is whole,
// so a failure on the way leaves the old files as they were. What was staged and not
// put in place is removed when the object goes. Each call gives empty on success,
// else a message that names the file.
class StagedFiles {
public:
    StagedFiles() = default;
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;
    ~StagedFiles();

    QString write(const QString& path, const std::vector<const std::vector<Byte>*>& parts);
    QString write(const QString& path, const std::vector<Byte>& bytes) { return write(path, {&bytes}); }
    // `from` (a finished file elsewhere) becomes the new file for `path`.
    QString move(const QString& from, const QString& path);
    // Renames each staged file over its place, in the order they were staged.
    QString put_in_place();

    static QString staging_name(const QString& path);

private:
    std::vector<QString> staged_;
};

// Moves `from` to `to`, replacing `to`. Across file systems the copy goes through a
// temporary file, so `to` is either the old or the complete new file.
QString move_file_into_place(const QString& from, const QString& to);

// Creates the folder (and its parents) when missing. Empty on success.
QString ensure_folder(const QString& folder);

// The whole file; false and why when it cannot be read (a folder included), and then
// `missing` (when given) says whether it does not exist.
bool read_file_bytes(const QString& path, std::vector<Byte>& out, QString& error, bool* missing = nullptr);

}  // namespace tavrin
