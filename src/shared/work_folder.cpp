/*
 * Builds a project's work-folder path from its data folder and creates that folder when missing,
 * returning an operator message instead of an error code.
 */
#include "work_folder.h"

#include <QDir>
#include <QFileInfo>

namespace tavrin {

QString work_folder_of(const QString& data_folder) {
    if (data_folder.isEmpty()) return {};
    QString folder = data_folder;
    // The slash is added only when missing, so "/p/data" and "/p/data/" both give "/p/data/work/".
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder + QLatin1String(kWorkFolderName) + u'/';
}

QString make_work_folder(const QString& data_folder) {
    const QString folder = work_folder_of(data_folder);
    if (folder.isEmpty()) return QStringLiteral("No data folder is set, so there is no work folder.");
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder)) return {};
    return QStringLiteral("Cannot create the work folder \"%1\" for the results and list files; check that the data "
                          "folder can be written.")
        .arg(folder);
}

}  // namespace tavrin
