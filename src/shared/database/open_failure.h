#pragma once
// Why a project database could not be opened, in the operator's words. SQLite says
// only "unable to open database file" when the folder is read-only, since in WAL
// mode it must create its journal files (<name>-wal, <name>-shm) beside the file.
#include <QString>

namespace tavrin {

// "Cannot open project database "<path>": <cause>" with the driver's text after it.
QString database_open_failure(const QString& path, const QString& driver_text);

// Before opening an existing file: SQLite opens a read-only file for reading without
// a word and fails only at the first write ("attempt to write a readonly database"),
// so such a file is refused here, by name. Empty when the file may be written.
QString database_write_refusal(const QString& path);

// The Start press's message when there is no project database at `path`; a folder
// is named as such instead of as a database that does not exist.
QString no_database_message(const QString& path);

}  // namespace tavrin
