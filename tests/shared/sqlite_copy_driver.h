#pragma once
// A Qt SQL driver over a copy of SQLite that the test chooses: the library this
// program links, or a second copy of the same library file loaded apart, with globals
// of its own, as a Qt plugin carrying its own SQLite has. Enough of a driver to open
// a project database and run statements through QSqlQuery, forward only.
#include <sqlite3.h>

namespace tavrin::testing {

// The calls of one copy of SQLite.
struct SqliteCopy {
#define TAVRIN_SQLITE_COPY_CALLS(X)                                                                          \
    X(open_v2) X(close_v2) X(prepare16_v2) X(step) X(reset) X(finalize) X(clear_bindings) X(bind_int64)    \
        X(bind_double) X(bind_text16) X(bind_null) X(column_count) X(column_type) X(column_int64)          \
            X(column_double) X(column_text16) X(column_bytes16) X(errmsg16) X(changes) X(sourceid)
#define TAVRIN_SQLITE_COPY_MEMBER(name) decltype(&sqlite3_##name) name = nullptr;
    TAVRIN_SQLITE_COPY_CALLS(TAVRIN_SQLITE_COPY_MEMBER)
#undef TAVRIN_SQLITE_COPY_MEMBER

    static const SqliteCopy& linked();
    // Null where no second copy can be loaded (dlmopen is glibc's).
    static const SqliteCopy* apart();
};

// While it lives, connections added with driver name "QSQLITE" run on `copy`;
// afterwards Qt's own plugin serves that name again.
class SqliteCopyAsQsqlite {
public:
    explicit SqliteCopyAsQsqlite(const SqliteCopy& copy);
    ~SqliteCopyAsQsqlite();
    SqliteCopyAsQsqlite(const SqliteCopyAsQsqlite&) = delete;
    SqliteCopyAsQsqlite& operator=(const SqliteCopyAsQsqlite&) = delete;
};

}  // namespace tavrin::testing
