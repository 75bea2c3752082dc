#pragma once
// Messages of failed statements that name the project database file, so that
// "database or disk is full" or "disk I/O error" says which file (and disk) it was.
#include <QString>

class QSqlDatabase;
class QSqlQuery;

namespace tavrin {

// `message` followed by " (project database "<file>")".
QString naming_database_file(const QString& message, const QSqlDatabase& db);
// The same for the connection `q` runs on; `message` alone when that connection is
// not one of this thread's.
QString naming_database_file(const QString& message, const QSqlQuery& q);

}  // namespace tavrin
