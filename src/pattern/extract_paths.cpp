/*
 * Checks cell and library names, then builds each per-cell path by plain string joining onto the
 * data folder. The builders add no separators and check nothing. A path is only sound when
 * data_folder ends in "/" and the names have passed the checks first.
 */
#include "extract_paths.h"

namespace tavrin {

QString cell_name_error(const QString& cell) {
    if (cell.isEmpty()) return QStringLiteral("The cell has no name; its extract files cannot be written.");
    // ".." is refused anywhere in the name, so a name like "a..b" is refused too. A NUL is refused
    // because a C file name ends at it.
    if (cell.contains(u'/') || cell.contains(u'\\') || cell.contains(QStringLiteral("..")) || cell.contains(QChar(0)))
        return QStringLiteral("The cell name \"%1\" cannot be used as a file name (it holds \"/\", \"\\\", \"..\" or "
                              "a NUL character).")
            .arg(QString(cell).remove(QChar(0)));
    return {};
}

QString normalised_library_name(const QString& library_name) {
    // Backslashes become "/" so that the check and the path see the same separators.
    return QString(library_name).replace(u'\\', u'/');
}

QString library_name_error(const QString& library_name) {
    const QString name = normalised_library_name(library_name);
    // Checked after normalising, so "\x" counts as starting with "/" and is refused.
    if (name.startsWith(u'/') || name.contains(QStringLiteral("..")) || name.contains(QChar(0)))
        return QStringLiteral("The library name \"%1\" would lead out of the data folder (it starts with \"/\" or "
                              "holds \"..\" or a NUL character).")
            .arg(QString(library_name).remove(QChar(0)));
    return {};
}

QString raw_extract_folder(const QString& data_folder) { return data_folder + QStringLiteral("raw/"); }
QString raw_extract_path(const QString& data_folder, const QString& cell) {
    return raw_extract_folder(data_folder) + cell + QStringLiteral(".raw");
}
QString compnew_file_path(const QString& data_folder, const QString& library_name, const QString& cell) {
    // No separator is added: library "lib_" with cell "A1" gives data folder + "lib_A1", while
    // "compnew/" gives a file in that subfolder.
    return data_folder + normalised_library_name(library_name) + cell;
}
QString fingerprint_folder(const QString& data_folder) { return data_folder + QStringLiteral("oldlib/"); }
QString fingerprint_path(const QString& data_folder, const QString& cell) { return fingerprint_folder(data_folder) + cell; }
QString sift_key_folder(const QString& data_folder) { return data_folder + QStringLiteral("SiftLib/"); }
QString sift_key_path(const QString& data_folder, const QString& cell) { return sift_key_folder(data_folder) + cell; }

}  // namespace tavrin
