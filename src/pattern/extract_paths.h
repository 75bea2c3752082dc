#pragma once
// Where the per-cell extract files live, and the checks on the names that become parts
// of those paths: a cell name or library name must never lead out of its folder.
#include <QString>

namespace tavrin {

// Empty when `cell` may be a file name; otherwise a message for the operator. A cell
// name must not be empty and may hold no "/", "\", ".." or NUL.
QString cell_name_error(const QString& cell);

// `library_name` is a file-name prefix that may name subfolders of the data folder
// ("compnew/"). Backslashes count as folder separators. Empty when usable; otherwise a
// message: it may not start with "/" or hold ".." or NUL.
QString library_name_error(const QString& library_name);
QString normalised_library_name(const QString& library_name);

// data_folder ends in "/"; the names are assumed checked.
QString raw_extract_folder(const QString& data_folder);
QString raw_extract_path(const QString& data_folder, const QString& cell);
QString compnew_file_path(const QString& data_folder, const QString& library_name, const QString& cell);
QString fingerprint_folder(const QString& data_folder);
QString fingerprint_path(const QString& data_folder, const QString& cell);
QString sift_key_folder(const QString& data_folder);
QString sift_key_path(const QString& data_folder, const QString& cell);

inline const QString kKeyPointInputName = QStringLiteral("anim.pgm");
inline const QString kKeyPointOutputName = QStringLiteral("anim.key");

}  // namespace tavrin
