// A full disk while the comparisons write to the project database (a statement through
// Qt, one run by SQLite's own calls as the intake's are, and the intake's write turn):
// the message names the database file and the reason.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <functional>
#include "compare/compare_queries.h"
#include "compare/write_turn.h"
#include "shared/database/native_statement.h"
#include "support/disk_space/disk_space_limit.h"
#include "support/fixture_db.h"
#include "support/scripted_ui_port.h"

namespace tavrin {
namespace {

using testing::DiskSpaceLimit;

TEST(DatabaseFull, MessageNamesTheDatabaseFile) {
    testing::FixtureDb fx;
    ProjectDatabase db;
    ASSERT_EQ(db.open(fx.path()), QString());
    db.exec("CREATE TABLE scratch (v BLOB)");
    QSqlDatabase connection = db.connection();
    testing::ScriptedUiPort ui;
    SilentCompareProgress progress;
    auto insert = [&] {
        QSqlQuery q = prepare_or_throw(connection, "INSERT INTO scratch (v) VALUES (:v)", "q_add_scratch");
        q.bindValue(":v", QByteArray(100000, 'x'));
        exec_or_throw(q, "q_add_scratch");
    };
    struct Case {
        const char* how;
        std::function<void()> write;
    };
    const std::vector<Case> cases = {
        {"a statement on its own", insert},
        {"a statement run by SQLite's own calls",
         [&] {
             NativeStatement q(connection, "INSERT INTO scratch (v) VALUES (?)", "q_add_scratch");
             q.bind_utf8(1, QByteArray(100000, 'x'));
             q.run();
         }},
        {"a write turn's commit",
         [&] {
             WriteTurn turn(db, ui, progress);
             insert();
             turn.commit();
         }},
    };
    for (const Case& c : cases) {
        DiskSpaceLimit limit(fx.folder(), 1000);
        try {
            c.write();
            ADD_FAILURE() << c.how << ": the write went through";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains("database or disk is full")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("project database \"" + fx.path() + "\""))
                << c.how << ": " << e.message().toStdString();
        }
    }
}

}  // namespace
}  // namespace tavrin
