#pragma once
// The database work of the comparison frame that is not part of the results intake:
// pending and library cells of an aspect letter and side, `distribution` rows, the
// codes of a leg-code cell, the `stats` model and the move of compared cells to "V".
// Every value reaches SQL as a bound parameter.
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>
#include "compare/normscore.h"

class QSqlQuery;

namespace tavrin {

// A database operation of the comparison failed; the text names the query and the
// driver's error.
struct CompareDatabaseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs a prepared query; throws CompareDatabaseError naming `what` when it fails.
void exec_or_throw(QSqlQuery& q, const char* what);
QSqlQuery prepare_or_throw(const QSqlDatabase& db, const QString& sql, const char* what);

class CompareQueries {
public:
    explicit CompareQueries(QSqlDatabase db) : db_(std::move(db)) {}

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

    // "P" becomes "V" for the cell; false when it was not pending.
    bool move_pending_to_visual(const QString& cell);

    void begin();
    void commit();
    void rollback();

private:
    std::vector<QString> cell_list(QSqlQuery& q, const char* what);

    QSqlDatabase db_;
};

// Commits on commit(), rolls back when left without it (an exception on the way).
class CompareTransaction {
public:
    explicit CompareTransaction(CompareQueries& q) : q_(q) { q_.begin(); }
    CompareTransaction(const CompareTransaction&) = delete;
    CompareTransaction& operator=(const CompareTransaction&) = delete;
    ~CompareTransaction() {
        if (!done_) q_.rollback();
    }
    void commit() {
        q_.commit();
        done_ = true;
    }

private:
    CompareQueries& q_;
    bool done_ = false;
};

}  // namespace tavrin
