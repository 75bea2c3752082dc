#pragma once
// The mark of the results files this program finished (table finished_results): the
// file's name and the digest of its content, written just before the finished file
// is renamed into place. A file under a results file's name without its mark was
// left by an earlier version, which wrote under the real name, and may be cut off
// part way (earlier_results.h decides what becomes of it).
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include "compare/compare_run.h"

namespace tavrin {

// SHA-1 of the file's content in hex, as the earlier version's record of files taken
// in holds it. Empty when the file cannot be read, with the system's reason in *why.
QByteArray results_digest(const QString& path, QString* why = nullptr);

// Marks a results file name as finished with this content (a file of that name
// finished before is marked no longer).
void mark_results_finished(const QSqlDatabase& db, const QString& results_file, const QByteArray& digest);

// True when this content is what the program finished under that name.
bool results_finished(const QSqlDatabase& db, const QString& results_file, const QByteArray& digest);

// Marks the step's finished temporary file under the results file's name, then puts
// it in place (put_results_in_place). Empty when done, else the operator's reason.
QString place_finished_results(CompareRun& run, const QString& temp_path, const QString& results_path);

}  // namespace tavrin
