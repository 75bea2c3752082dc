/*
 * Derives the data and new-pictures folders from the chosen database path, cutting off the path's
 * last name when it exists on disk.
 */
#include "folder_derivation.h"

#include <QFileInfo>

namespace tavrin {

std::optional<DerivedFolders> derive_folders(const QString& database_path) {
    if (database_path.trimmed().isEmpty()) return std::nullopt;
    const QFileInfo info(database_path);
    QString folder = database_path;
    if (info.exists()) folder.chop(info.fileName().size());
    return DerivedFolders{folder, folder + QLatin1String("newpic/")};
}

}  // namespace tavrin
