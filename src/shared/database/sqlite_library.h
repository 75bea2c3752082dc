#pragma once
// Whether SQLite's own calls may be made on the handle of a Qt SQLite connection.
// Qt's SQLite plugin either links the library this program links or carries a copy
// of its own, possibly of the very same release; a handle made by one copy must
// never reach the calls of another. Each connection is checked once when it is
// opened and marked on its driver; statements then ask the mark.
#include <QSqlDatabase>

namespace tavrin {

// Where a connection's statements may use SQLite's own calls.
enum class SqliteCalls {
    WhereLinked,  // when the connection runs on the library linked here; else through Qt
    ThroughQt,    // never: every statement goes through Qt
};

// Makes every connection that the linked library opens from now on answer
// runs_on_linked_sqlite(). Call it before opening a connection that is to be marked;
// calling it again changes nothing.
void prepare_linked_sqlite_check();

// Whether the open connection runs on the very library linked here (not merely on
// the same release). Certain both ways for a connection opened after
// prepare_linked_sqlite_check(); one opened before it answers false.
bool runs_on_linked_sqlite(const QSqlDatabase& db);

// Marks the open connection: it takes SQLite's own calls when `calls` allows them
// and it runs on the linked library.
void mark_sqlite_library(const QSqlDatabase& db, SqliteCalls calls);

// Whether the connection's handle takes this program's own SQLite calls. A connection
// not marked yet is checked now.
bool takes_linked_sqlite_calls(const QSqlDatabase& db);

}  // namespace tavrin
