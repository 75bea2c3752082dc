#include "shared/database/sqlite_library.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>
#include <sqlite3.h>

namespace tavrin {

// Two copies of one SQLite release give the same version and source id, so those
// cannot tell them apart. What they never share is their state: each keeps its own
// list of automatic extensions. The linked library is told to add one SQL function
// to every connection it opens; the function answers with the handle it runs on.
// Qt then runs it on its own connection: a connection of another copy lacks it (the
// statement fails), one of the linked library answers with the very handle Qt holds.
// Only Qt's calls touch the connection while it is checked, so a foreign handle never
// meets this program's calls, and the check costs one statement per opening.
namespace {

// The mark lives on the connection's driver, which lives exactly as long as the
// connection and its handle.
constexpr const char* kMark = "tavrin_linked_sqlite";
constexpr const char* kProbe = "tavrin_linked_sqlite_handle";

void answer_own_handle(sqlite3_context* context, int, sqlite3_value**) {
    const auto handle = reinterpret_cast<quintptr>(sqlite3_context_db_handle(context));
    sqlite3_result_int64(context, static_cast<sqlite3_int64>(handle));
}

// Never fails the opening: a connection without the function only takes the slower
// path. Direct-only, so that no view or trigger of a database file can call it.
int add_probe(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_create_function_v2(db, kProbe, 0, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, answer_own_handle, nullptr,
                               nullptr, nullptr);
    return SQLITE_OK;
}

}  // namespace

void prepare_linked_sqlite_check() {
    // The same entry point is added once however often this is called.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(add_probe));
}

bool runs_on_linked_sqlite(const QSqlDatabase& db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return false;
    const auto qt_handle = reinterpret_cast<quintptr>(*static_cast<sqlite3* const*>(handle.constData()));
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT %1()").arg(QLatin1String(kProbe))) || !q.next()) return false;
    return qt_handle != 0 && static_cast<quintptr>(q.value(0).toLongLong()) == qt_handle;
}

void mark_sqlite_library(const QSqlDatabase& db, SqliteCalls calls) {
    if (QSqlDriver* driver = db.driver())
        driver->setProperty(kMark, calls == SqliteCalls::WhereLinked && runs_on_linked_sqlite(db));
}

bool takes_linked_sqlite_calls(const QSqlDatabase& db) {
    QSqlDriver* driver = db.driver();
    if (!driver) return false;
    const QVariant mark = driver->property(kMark);
    if (mark.isValid()) return mark.toBool();
    mark_sqlite_library(db, SqliteCalls::WhereLinked);
    return driver->property(kMark).toBool();
}

}  // namespace tavrin
