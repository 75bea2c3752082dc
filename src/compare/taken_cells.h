#pragma once
// The record of pending cells whose comparisons were taken in (table taken_cells),
// per results file name. It is written in the intake's own transaction, so a press
// cut off after an intake, or a results file read twice, or the same pending cells
// compared again before they moved on, never counts a pending cell's scores twice.
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace tavrin {

// The cells recorded for a results file name.
QSet<int> taken_cells(const QSqlDatabase& db, const QString& results_file);

// Records cells for a results file name; cells recorded already stay as they are.
void record_taken_cells(const QSqlDatabase& db, const QString& results_file, const std::vector<int>& cell_nos);

}  // namespace tavrin
