#pragma once
// The folders file DataFolder.txt: three lines, each ended by CR LF: the data folder,
// the project database path and the new-pictures folder. It lies beside the
// executable when that folder is writable, else in the user's configuration folder.
#include <QByteArray>
#include <QString>
#include <optional>
#include "shared/shared_state.h"

namespace tavrin {

inline constexpr const char* kFoldersFileName = "DataFolder.txt";

// The file's bytes for these folders (UTF-8 text, CR LF line ends).
QByteArray folders_file_text(const Folders& folders);

// The folders in a file's bytes, each line taken whole (blanks and commas kept).
// UTF-8, else Latin-1 (decode_text_file). Lines may end in CR LF or LF; lines that
// are missing read as empty.
Folders parse_folders_file(const QByteArray& bytes);

// Where the folders file is written: `exe_dir` when that folder (and a file already
// in it) is writable, else `config_dir`.
QString folders_file_path(const QString& exe_dir, const QString& config_dir);

// Where it is read from: the place it is written to, or, when no file is there yet,
// the other place.
QString folders_file_read_path(const QString& exe_dir, const QString& config_dir);

// The two folders of the running program: the executable's folder and the
// application's configuration folder.
QString executable_folder();
QString configuration_folder();

// Reads the folders file at `path`; empty when there is none (not an error).
std::optional<Folders> read_folders_file(const QString& path);

// Replaces the file at `path` whole (written to a temporary file and renamed, so a
// failed write leaves the earlier file). Creates the folder when needed. Returns
// the error message when it cannot be written.
[[nodiscard]] std::optional<QString> write_folders_file(const QString& path, const Folders& folders);

}  // namespace tavrin
