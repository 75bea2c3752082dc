#include "shared/database/sqlite_library.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <sqlite3.h>
#include "shared/database/database_failure.h"
#include "shared/database/project_database.h"

namespace tavrin {

namespace {
// The mark lives on the connection's driver, which lives exactly as long as the
// connection and its handle.
constexpr const char* kMark = "tavrin_linked_sqlite";
}  // namespace

QByteArray linked_sqlite_source_id() { return QByteArray(sqlite3_sourceid()); }

QString connection_sqlite_source_id(const QSqlDatabase& db) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT sqlite_source_id()")) || !q.next())
        throw DatabaseError(naming_database_file(
            QStringLiteral("Cannot ask which SQLite the connection runs on: %1").arg(q.lastError().text()), db));
    return q.value(0).toString();
}

void mark_sqlite_library(const QSqlDatabase& db, const QByteArray& linked) {
    const bool same = connection_sqlite_source_id(db) == QString::fromUtf8(linked);
    if (db.driver()) db.driver()->setProperty(kMark, same);
}

bool takes_linked_sqlite_calls(const QSqlDatabase& db) {
    QSqlDriver* driver = db.driver();
    if (!driver) return false;
    const QVariant mark = driver->property(kMark);
    if (mark.isValid()) return mark.toBool();
    mark_sqlite_library(db, linked_sqlite_source_id());
    return driver->property(kMark).toBool();
}

}  // namespace tavrin
