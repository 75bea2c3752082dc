/*
 * Turns the three folder settings into the bytes of the folders file and back, and picks where
 * that file lives: beside the executable when that folder can be written, else in the
 * configuration folder. Reading goes from read_folders_file to parse_folders_file, and writing
 * goes from write_folders_file through folders_file_text to replace_file. folders_file_read_path
 * builds on folders_file_path, so a file kept in the place not preferred now is still found.
 */
#include "data_folder_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include "shared/helpers/decode_text.h"
#include "shared/helpers/write_all.h"

namespace tavrin {

// The lines go in a fixed order (data folder, database path, new-pictures folder), each followed
// by CR LF even when it is empty. parse_folders_file reads them back by those same positions.
QByteArray folders_file_text(const Folders& folders) {
    QByteArray text;
    for (const QString* line : {&folders.data_folder, &folders.database_path, &folders.newpics_folder})
        text += line->toUtf8() + "\r\n";
    return text;
}

Folders parse_folders_file(const QByteArray& bytes) {
    // Read as korvix.ini is: a file kept in a single-byte code page ("Müller" in
    // Latin-1) keeps its characters instead of turning them into U+FFFD.
    const QStringList lines = decode_text_file(bytes).split(u'\n');
    // An index past the last line gives an empty string, so a file with only two lines leaves the
    // new-pictures folder empty instead of failing.
    auto line = [&](int i) {
        if (i >= lines.size()) return QString();
        QString l = lines[i];
        // Splitting on LF leaves the CR of a CR LF ending on each line; chopping it makes both
        // line endings read the same.
        if (l.endsWith(u'\r')) l.chop(1);
        return l;
    };
    Folders f;
    f.data_folder = line(0);
    f.database_path = line(1);
    f.newpics_folder = line(2);
    return f;
}

QString folders_file_path(const QString& exe_dir, const QString& config_dir) {
    const QString beside = QDir(exe_dir).filePath(QLatin1String(kFoldersFileName));
    const QFileInfo dir(exe_dir);
    const QFileInfo file(beside);
    // A file already there must be writable too, so an existing read-only file sends the folders
    // file to config_dir even when the folder itself can be written.
    const bool writable = dir.isDir() && dir.isWritable() && (!file.exists() || file.isWritable());
    return writable ? beside : QDir(config_dir).filePath(QLatin1String(kFoldersFileName));
}

QString folders_file_read_path(const QString& exe_dir, const QString& config_dir) {
    const QString preferred = folders_file_path(exe_dir, config_dir);
    if (QFileInfo::exists(preferred)) return preferred;
    const QString beside = QDir(exe_dir).filePath(QLatin1String(kFoldersFileName));
    // When the preferred place is beside the executable but only the configuration copy exists,
    // that copy is read. When neither exists, the preferred path is returned, and
    // read_folders_file then finds nothing there.
    const QString other = preferred == beside ? QDir(config_dir).filePath(QLatin1String(kFoldersFileName)) : beside;
    return QFileInfo::exists(other) ? other : preferred;
}

QString executable_folder() { return QCoreApplication::applicationDirPath(); }

QString configuration_folder() { return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation); }

std::optional<Folders> read_folders_file(const QString& path) {
    QFile file(path);
    // A missing or unopenable file gives nullopt, which callers take as "no saved folders".
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return parse_folders_file(file.readAll());
}

std::optional<QString> write_folders_file(const QString& path, const Folders& folders) {
    const QString dir = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder already exists, so only a failure to create it stops
    // the write.
    if (!QDir().mkpath(dir)) return QStringLiteral("Cannot create the folder \"%1\" for %2.").arg(dir, path);
    const QByteArray text = folders_file_text(folders);
    // The path goes to replace_file in the file system's 8-bit encoding, as given by
    // QFile::encodeName.
    const int error =
        replace_file(QFile::encodeName(path).toStdString(), std::string_view(text.constData(), size_t(text.size())));
    // Zero means the file was replaced; any other value is an error code, which system_reason
    // turns into text.
    if (!error) return std::nullopt;
    return QStringLiteral("Cannot write \"%1\": %2").arg(path, QString::fromLocal8Bit(system_reason(error).c_str()));
}

}  // namespace tavrin
