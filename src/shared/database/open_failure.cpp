#include "shared/database/open_failure.h"

#include <QFileInfo>

namespace tavrin {

QString database_open_failure(const QString& path, const QString& driver_text) {
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    QString cause;
    if (folder.exists() && !folder.isWritable())
        cause = QStringLiteral("the folder %1 is read-only; the database needs to create its journal files %2-wal and "
                               "%2-shm there. ")
                    .arg(folder.absoluteFilePath(), file.fileName());
    else if (file.exists() && !file.isWritable())
        cause = QStringLiteral("the file is read-only. ");
    return QStringLiteral("Cannot open project database \"%1\": %2(%3)").arg(path, cause, driver_text);
}

}  // namespace tavrin
