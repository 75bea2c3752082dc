#pragma once
// The database work of the comparison frame that is not part of the results intake:
// pending and library cells of an aspect letter and side, `distribution` rows, the
// codes of a leg-code cell, the `stats` model and the move of compared cells to "V".
// The parameter queries of the Start press (ProjectQueries, prepare_queries() done)
// serve where they fit; the one statement of its own (the conditional move to "V")
// binds its values like every other.
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>
#include "compare/normscore.h"
#include "shared/database/project_database.h"
#include "shared/database/project_queries.h"

class QSqlQuery;

namespace tavrin {

// Runs a prepared query; throws DatabaseError naming `what` when it fails.
void exec_or_throw(QSqlQuery& q, const char* what);
QSqlQuery prepare_or_throw(const QSqlDatabase& db, const QString& sql, const char* what);

class CompareQueries {
public:
    CompareQueries(ProjectDatabase& db, ProjectQueries& queries)
        : project_(db), queries_(queries), db_(db.connection()) {}

    ProjectDatabase& project() { return project_; }
    ProjectQueries& project_queries() { return queries_; }
    QSqlDatabase& database() { return db_; }

    // q_pending_cells: pending cells of the aspect letter and side, ordered by cell.
    std::vector<QString> pending_cells(const QString& aspect_letter, const QString& side);
    // q_pending_cell: the one cell when it is pending with that letter and side.
    std::vector<QString> pending_cell(const QString& aspect_letter, const QString& cell, const QString& side);
    // q_library_cells: library ("L") and waiting ("V") cells of the letter and side.
    std::vector<QString> library_cells(const QString& aspect_letter, const QString& side);

    // Adds a `distribution` row with only `filename` set when none has that filename.
    void ensure_distribution_row(const QString& filename);

    // q_codes_for_cell: the non-Null, non-empty codes of a cell, in database order.
    std::vector<QString> codes_for_cell(const QString& cell);

    // q_stats: the model of an aspect and algorithm letter; nothing without a row.
    std::optional<ScoreModel> stats(const QString& aspect, const QString& letter);

    // "P" becomes "V" for the cell; false when it was not pending (any other code is
    // left as it is).
    bool move_pending_to_visual(const QString& cell);

private:
    ProjectDatabase& project_;
    ProjectQueries& queries_;
    QSqlDatabase db_;
};

}  // namespace tavrin
