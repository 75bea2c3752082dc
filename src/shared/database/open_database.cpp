/*
 * Copies the three box texts into state.folders, then opens the database and loads table aspects
 * through ProjectQueries into the fixed-size aspect_list. Each failure returns early with opened
 * false: the path check with no message, opening with ProjectDatabase's error text, and a failed
 * read or too many rows with a message naming the path.
 */
#include "shared/database/open_database.h"

#include <QFileInfo>
#include "shared/database/project_queries.h"

namespace tavrin {

namespace {
// Adds the slash only when it is missing: "data" becomes "data/", while "data/" stays as it is.
QString as_folder(const QString& text) { return text.endsWith(u'/') ? text : text + u'/'; }
}  // namespace

OpenDatabaseResult open_database_and_aspects(const FolderBoxes& boxes, SharedState& state, ProjectDatabase& db) {
    state.folders.data_folder = as_folder(boxes.folders_path);
    state.folders.newpics_folder = as_folder(boxes.newpics);
    state.folders.database_path = boxes.database;

    const QString& path = state.folders.database_path;
    // When this check fails, db is never touched, and the empty result carries no message.
    if (!path.endsWith(QLatin1String(".db"), Qt::CaseSensitive) || !QFileInfo(path).isFile()) return {};

    if (QString error = db.open(path); !error.isEmpty()) return {false, error};

    std::vector<AspectListRow> rows;
    try {
        ProjectQueries queries(db);
        rows = queries.aspect_list();
    } catch (const DatabaseError& e) {
        return {false, QStringLiteral("Cannot read the aspect list of \"%1\": %2").arg(path, e.message())};
    }
    // Checked before any row is copied, so a list that is too long leaves the old list whole.
    if (rows.size() > static_cast<size_t>(SharedState::kMaxAspects))
        return {false, QStringLiteral("Table aspects of \"%1\" holds %2 aspects; the program handles at most %3.")
                           .arg(path)
                           .arg(rows.size())
                           .arg(SharedState::kMaxAspects)};

    // Only the first rows.size() slots are overwritten; any later slots keep the rows of an
    // earlier, longer list.
    for (size_t i = 0; i < rows.size(); ++i) state.aspect_list[i] = rows[i];
    state.aspect_count = static_cast<int>(rows.size());
    return {true, {}};
}

}  // namespace tavrin
