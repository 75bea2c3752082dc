#pragma once
// The folders that follow from a chosen project database: the data folder is the
// database's folder and the new-pictures folder its "newpic/" subfolder.
#include <QString>
#include <optional>

namespace tavrin {

struct DerivedFolders {
    QString data_folder;
    QString newpics_folder;
};

// When `database_path` names something on disk (a file or a folder), its own name is
// cut off the end, leaving the folder with its "/"; a path that names nothing on
// disk is kept whole. The new-pictures folder is that text followed by "newpic/".
// An empty (or blank) path gives nothing, so the boxes keep what they hold.
std::optional<DerivedFolders> derive_folders(const QString& database_path);

}  // namespace tavrin
