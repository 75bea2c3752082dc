#pragma once
// Why a project database could not be opened, in the operator's words. SQLite says
// only "unable to open database file" when the folder is read-only, since in WAL
// mode it must create its journal files (<name>-wal, <name>-shm) beside the file.
#include <QString>

namespace tavrin {

// "Cannot open project database "<path>": <cause>" with the driver's text after it.
QString database_open_failure(const QString& path, const QString& driver_text);

}  // namespace tavrin
