#pragma once
// The record of results files already taken in (table taken_results): the file's
// name and the digest of its content, written in the intake's own transaction. An
// intake finds its file there when a press was cut off after the intake and before
// the file was deleted or the cells moved on, and then takes in nothing. When the
// press ends with ChangePtoV its records are dropped again: its cells are no longer
// pending, so a later file of the same content is a new comparison.
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

namespace tavrin {

bool results_already_taken(const QSqlDatabase& db, const QString& file_name, const QByteArray& digest);
void record_results_taken(const QSqlDatabase& db, const QString& file_name, const QByteArray& digest,
                          long long pair_lines);
void forget_results_taken(const QSqlDatabase& db, const QString& file_name, const QByteArray& digest);

}  // namespace tavrin
