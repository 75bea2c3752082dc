/*
 * Gives the comparison drivers their database access. CompareQueries turns the rows from queries_
 * into plain cell-name lists, code lists and score models, and runs the one update here, which
 * moves a compared cell from 'P' to 'V'. prepare_or_throw and exec_or_throw raise a DatabaseError
 * that joins a context phrase with the database error and names the database file.
 */
#include "compare/compare_queries.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include "shared/database/database_failure.h"

namespace tavrin {

void exec_or_throw(QSqlQuery& q, const char* what) {
    if (!q.exec())
        throw DatabaseError(
            naming_database_file(QString::fromUtf8(what) + QStringLiteral(": ") + q.lastError().text(), q));
}

QSqlQuery prepare_or_throw(const QSqlDatabase& db, const QString& sql, const char* what) {
    QSqlQuery q(db);
    // The query is read forward only.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DatabaseError(
            naming_database_file(QString::fromUtf8(what) + QStringLiteral(": ") + q.lastError().text(), db));
    return q;
}

namespace {
std::vector<QString> cell_names(const std::vector<CellRow>& rows) {
    std::vector<QString> cells;
    cells.reserve(rows.size());
    for (const CellRow& r : rows) cells.push_back(r.cell);
    return cells;
}
}  // namespace

std::vector<QString> CompareQueries::pending_cells(const QString& aspect_letter, const QString& side) {
    return cell_names(queries_.pending_cells(aspect_letter, side));
}

std::vector<QString> CompareQueries::pending_cell(const QString& aspect_letter, const QString& cell,
                                                  const QString& side) {
    auto row = queries_.pending_cell(aspect_letter, cell, side);
    // A cell that is not pending gives an empty list rather than an error.
    if (!row) return {};
    return {row->cell};
}

std::vector<QString> CompareQueries::library_cells(const QString& aspect_letter, const QString& side) {
    return cell_names(queries_.library_cells(aspect_letter, side));
}

void CompareQueries::ensure_distribution_row(const QString& filename) { queries_.add_distribution_row(filename); }

std::vector<QString> CompareQueries::codes_for_cell(const QString& cell) {
    std::vector<QString> codes = queries_.codes_for_cell(cell);
    // Empty codes are dropped here, so a caller's limit on the number of codes counts only
    // non-empty ones.
    std::erase_if(codes, [](const QString& c) { return c.isEmpty(); });
    return codes;
}

std::optional<ScoreModel> CompareQueries::stats(const QString& aspect, const QString& letter) {
    auto row = queries_.stats(aspect, letter);
    if (!row) return std::nullopt;
    // The row fields are copied in ScoreModel's order: match mean and sigma, non-match mean and
    // sigma, then p.
    return ScoreModel{row->rmu_match, row->sigma_match, row->rmu_nonmatch, row->sigma_nonmatch, row->p};
}

bool CompareQueries::move_pending_to_visual(const QString& cell) {
    // The update touches only rows still at 'P', so the result is false for a cell that has
    // already moved or was never pending.
    QSqlQuery q = prepare_or_throw(
        db_, QStringLiteral("UPDATE cells SET AutoMatch = 'V' WHERE cell = :pCell AND AutoMatch = 'P'"),
        "moving a compared cell to V");
    q.bindValue(QStringLiteral(":pCell"), cell);
    exec_or_throw(q, "moving a compared cell to V");
    return q.numRowsAffected() > 0;
}

}  // namespace tavrin
