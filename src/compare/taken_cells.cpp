/*
 * Reads and writes the taken_cells table, which holds the cell numbers recorded against a results
 * file name, each row stamped with the time it was written.
 */
#include "compare/taken_cells.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>
#include "compare/compare_queries.h"

namespace tavrin {

QSet<int> taken_cells(const QSqlDatabase& db, const QString& results_file) {
    QSqlQuery q = prepare_or_throw(db, QStringLiteral("SELECT cell_no FROM taken_cells WHERE results_file = :pFile"),
                                   "taken_cells");
    // Forward-only, because each row is read once into the set.
    q.setForwardOnly(true);
    q.bindValue(QStringLiteral(":pFile"), results_file);
    exec_or_throw(q, "taken_cells");
    QSet<int> out;
    while (q.next()) out.insert(q.value(0).toInt());
    return out;
}

void record_taken_cells(const QSqlDatabase& db, const QString& results_file, const std::vector<int>& cell_nos) {
    // With no cells to record, no statement is prepared at all.
    if (cell_nos.empty()) return;
    QSqlQuery q = prepare_or_throw(db,
                                   QStringLiteral("INSERT OR IGNORE INTO taken_cells (cell_no, results_file, date_time) "
                                                  "VALUES (:pCell, :pFile, :pWhen)"),
                                   "taken_cells");
    // One time stamp serves the whole call, so all cells recorded together carry the same time.
    const QString when = QDateTime::currentDateTime().toString(Qt::ISODate);
    for (int no : cell_nos) {
        // The one prepared statement is rebound and run again for each cell.
        q.bindValue(QStringLiteral(":pCell"), no);
        q.bindValue(QStringLiteral(":pFile"), results_file);
        q.bindValue(QStringLiteral(":pWhen"), when);
        exec_or_throw(q, "taken_cells");
    }
}

}  // namespace tavrin
