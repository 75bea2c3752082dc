// A statement run by SQLite's own calls and the same statement through Qt (the path of
// a Qt build carrying its own SQLite).
#include <gtest/gtest.h>

#include "shared/database/native_statement.h"
#include "shared/database/sqlite_library.h"
#include "support/fixture_db.h"

namespace tavrin {
namespace {

using testing::FixtureDb;

const char* name_of(SqliteCalls calls) { return calls == SqliteCalls::WhereLinked ? "own calls" : "through Qt"; }

// Rows come first, and the error only at a later step: the end of the rows must not
// pass for the end of the statement.
TEST(NativeStatement, AnErrorAfterTheLastRowThrows) {
    FixtureDb fx(true);
    for (SqliteCalls calls : {SqliteCalls::WhereLinked, SqliteCalls::ThroughQt}) {
        SCOPED_TRACE(name_of(calls));
        ProjectDatabase db(calls);
        ASSERT_EQ(db.open(fx.path()), QString());
        EXPECT_EQ(takes_linked_sqlite_calls(db.connection()),
                  calls == SqliteCalls::WhereLinked && runs_on_linked_sqlite(db.connection()));
        NativeStatement q(db.connection(),
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3) "
                          "SELECT CASE WHEN i < 3 THEN i ELSE abs(-9223372036854775807 - 1) END FROM n",
                          "q_overflow");
        std::vector<qint64> rows;
        try {
            while (q.next()) rows.push_back(q.integer(0));
            ADD_FAILURE() << "the statement ended without its error";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains("q_overflow: running: integer overflow")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(fx.path())) << e.message().toStdString();
        }
        EXPECT_EQ(rows, (std::vector<qint64>{1, 2}));
    }
}

}  // namespace
}  // namespace tavrin
