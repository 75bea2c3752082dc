#pragma once
// Turning the three folder boxes of the main window into the shared folders, opening
// the project database they name and loading the aspect list.
#include <QString>
#include "shared/database/project_database.h"
#include "shared/shared_state.h"

namespace tavrin {

// The texts of the three boxes: data files folder, new-pictures folder, database.
struct FolderBoxes {
    QString folders_path;
    QString newpics;
    QString database;
};

struct OpenDatabaseResult {
    bool opened = false;  // the database is open and the aspect list was loaded
    QString error;        // non-empty: a message for the operator; nothing was loaded
};

// Always sets state.folders from the boxes (each folder ending in "/"). Opens the
// database only when a file exists at the path and the path ends in ".db" (exactly,
// lower case); otherwise returns {false, ""} and changes nothing else. The
// connection is reopened only when the path changed. Then loads table aspects, in
// row order, into aspect_list/aspect_count; rows of an earlier longer list beyond the
// new count stay as they were. Empty fields load as "" (text), "0" (show_n_spots),
// "False" (all_green); an empty table gives aspect_count 0. More than
// SharedState::kMaxAspects rows, or a database that cannot be read, give an error
// and leave aspect_list and aspect_count unchanged.
OpenDatabaseResult open_database_and_aspects(const FolderBoxes& boxes, SharedState& state, ProjectDatabase& db);

}  // namespace tavrin
