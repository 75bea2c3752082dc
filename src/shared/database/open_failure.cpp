/*
 * Builds the operator's messages for failures to open a project database, using what QFileInfo
 * reports about the path and its folder. database_open_failure picks at most one cause, checking
 * the folder before the file, and puts the driver's text after it in parentheses.
 * database_write_refusal is empty unless an existing regular file cannot be written.
 * no_database_message gives a folder its own message, separate from a path that does not exist.
 */
#include "shared/database/open_failure.h"

#include <QFileInfo>

namespace tavrin {

QString database_open_failure(const QString& path, const QString& driver_text) {
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    QString cause;
    // The folder comes first because a writable file in a read-only folder still fails when the
    // -wal and -shm files cannot be created. Each cause ends in a space so that the driver text in
    // parentheses follows it.
    if (folder.exists() && !folder.isWritable())
        cause = QStringLiteral("the folder %1 is read-only; the database needs to create its journal files %2-wal and "
                               "%2-shm there. ")
                    .arg(folder.absoluteFilePath(), file.fileName());
    else if (file.exists() && !file.isWritable())
        cause = QStringLiteral("the file is read-only. ");
    // With no cause found, the message is the path followed by the driver text alone, for example:
    // Cannot open project database "p.db": (driver text).
    return QStringLiteral("Cannot open project database \"%1\": %2(%3)").arg(path, cause, driver_text);
}

QString database_write_refusal(const QString& path) {
    const QFileInfo file(path);
    // A path that is missing or is a folder is not refused here; only an existing file that cannot
    // be written is.
    if (!file.isFile() || file.isWritable()) return {};
    return QStringLiteral("Cannot open project database \"%1\": the file is read-only, and the program writes to "
                          "its project database. Make the file writable, or choose another one.")
        .arg(path);
}

QString no_database_message(const QString& path) {
    // Any path that is not a folder, including a missing one, gets the "no project database"
    // message.
    if (QFileInfo(path).isDir())
        return QStringLiteral("\"%1\" is a folder, not a project database. Choose the project database file (ending "
                              "in \".db\") with \"browse\" and press Start again.")
            .arg(path);
    return QStringLiteral("There is no project database at \"%1\". Choose an existing project database (a file "
                          "ending in \".db\") with \"browse\" and press Start again.")
        .arg(path);
}

}  // namespace tavrin
