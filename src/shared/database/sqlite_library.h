#pragma once
// Whether SQLite's own calls may be made on the handle of a Qt SQLite connection.
// Qt's SQLite plugin either links the system library, as this program does, or
// carries a copy of its own; a handle made by one library must never reach the
// other. Each connection is checked once when it is opened and marked; statements
// then ask the mark.
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

namespace tavrin {

// sqlite3_sourceid() of the library this program links: the check date and hash of
// the exact SQLite source it was built from.
QByteArray linked_sqlite_source_id();

// What the connection's own library says of itself (sqlite_source_id() run through
// Qt). Throws DatabaseError.
QString connection_sqlite_source_id(const QSqlDatabase& db);

// Marks the open connection as running on the library whose source id is `linked`,
// or not. Throws DatabaseError.
void mark_sqlite_library(const QSqlDatabase& db, const QByteArray& linked);

// Whether the connection's handle takes this program's own SQLite calls. A connection
// not marked yet is checked against the linked library now.
bool takes_linked_sqlite_calls(const QSqlDatabase& db);

}  // namespace tavrin
