// Whether a connection runs on the very SQLite this program links: a connection of the
// linked library, and one of a second copy of the same release, as a Qt plugin
// carrying its own SQLite makes them.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include "shared/database/native_statement.h"
#include "shared/database/project_database.h"
#include "shared/database/sqlite_library.h"
#include "sqlite_copy_driver.h"

namespace tavrin {
namespace {

using testing::SqliteCopy;
using testing::SqliteCopyAsQsqlite;

// A copy's handle must never reach this program's own calls; statements on it go
// through Qt and still give the rows.
TEST(SqliteLibrary, OnlyAConnectionOfTheLinkedLibraryTakesItsCalls) {
    const SqliteCopy* apart = SqliteCopy::apart();
    if (!apart) GTEST_SKIP() << "no second copy of SQLite can be loaded here";
    // Its release tells the two apart no more than its version does.
    ASSERT_STREQ(apart->sourceid(), sqlite3_sourceid());

    QTemporaryDir dir;
    const QString path = dir.filePath("project.db");
    // Made and closed again before either copy opens it: two copies of SQLite on one
    // file in one process do not see each other's locks.
    create_project_database(path);
    struct Case {
        const char* name;
        const SqliteCopy& copy;
        bool linked;
    };
    for (const Case& c : {Case{"the linked library", SqliteCopy::linked(), true}, Case{"a copy", *apart, false}}) {
        SCOPED_TRACE(c.name);
        ProjectDatabase db;
        {
            SqliteCopyAsQsqlite driver(c.copy);
            ASSERT_EQ(db.open(path), QString());
        }
        const QSqlDatabase connection = db.connection();
        EXPECT_EQ(runs_on_linked_sqlite(connection), c.linked);
        ASSERT_EQ(takes_linked_sqlite_calls(connection), c.linked);

        db.exec("CREATE TEMP TABLE scratch (n, t)");
        NativeStatement add(connection, "INSERT INTO scratch VALUES (?, ?)", "q_add");
        add.bind(1, qint64(7));
        add.bind(2, QStringLiteral("seven"));
        add.run();
        NativeStatement read(connection, "SELECT n, t FROM scratch", "q_read");
        ASSERT_TRUE(read.next());
        EXPECT_EQ(read.integer(0), 7);
        EXPECT_EQ(read.text(1), QStringLiteral("seven"));
        EXPECT_FALSE(read.next());
    }
}

}  // namespace
}  // namespace tavrin
