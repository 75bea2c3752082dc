#include "shared/database/database_failure.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>

namespace tavrin {

QString naming_database_file(const QString& message, const QSqlDatabase& db) {
    if (db.databaseName().isEmpty()) return message;
    return message + QStringLiteral(" (project database \"%1\")").arg(db.databaseName());
}

QString naming_database_file(const QString& message, const QSqlQuery& q) {
    // A query does not tell its connection; the connection with the query's driver is it.
    for (const QString& name : QSqlDatabase::connectionNames()) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid() && db.driver() == q.driver()) return naming_database_file(message, db);
    }
    return message;
}

}  // namespace tavrin
