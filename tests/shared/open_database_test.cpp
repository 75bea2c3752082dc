/*
 * Tests for open_database_and_aspects, which opens a project database through a ProjectDatabase
 * and fills a SharedState with the folders and the aspect list it reads. Each test gets a new
 * heap-held SharedState and an unopened ProjectDatabase, builds its database with FixtureDb, and
 * uses exec to change rows before calling the opener. The result's opened flag and error text are
 * checked together. A path that is not a database gives opened false with an empty error. Real
 * failures, such as too many aspects, junk content or read-only files, give opened false with a
 * message naming the cause.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>
#include <memory>
#include "shared/database/open_database.h"
#include "shared/database/open_failure.h"
#include "support/fixture_db.h"

namespace tavrin {
namespace {

using testing::FixtureDb;

// gtest makes a new instance for each TEST_F, so every test starts with an empty state and a
// closed database.
class OpenDatabaseTest : public ::testing::Test {
protected:
    // SharedState is large; keep it off the stack.
    std::unique_ptr<SharedState> state = std::make_unique<SharedState>();
    // Stays with the test across calls, so a second call on the same path reaches the connection
    // the first call opened.
    ProjectDatabase db;
};

TEST_F(OpenDatabaseTest, FoldersAlwaysEndInASlash) {
    struct Case {
        const char* box;
        const char* folder;
    };
    // Each folder ends in exactly one slash, and an empty one becomes the root. For example,
    // "/data/run" and "/data/run/" both give "/data/run/", and "" gives "/".
    for (const Case& c : {Case{"/data/run", "/data/run/"}, Case{"/data/run/", "/data/run/"}, Case{"", "/"}}) {
        // The fields are the data folder, the newpics folder and the database path. An empty path
        // opens nothing and reports no error, but the folders are still set.
        const auto r = open_database_and_aspects({c.box, c.box, ""}, *state, db);
        EXPECT_FALSE(r.opened);
        EXPECT_TRUE(r.error.isEmpty());
        EXPECT_EQ(state->folders.data_folder, QString::fromLatin1(c.folder));
        EXPECT_EQ(state->folders.newpics_folder, QString::fromLatin1(c.folder));
    }
}

TEST_F(OpenDatabaseTest, LoadsTheAspectListInTableOrder) {
    FixtureDb fx;
    const auto r = open_database_and_aspects({fx.folder(), fx.folder() + "newpic", fx.path()}, *state, db);
    ASSERT_TRUE(r.opened) << r.error.toStdString();
    EXPECT_EQ(state->folders.database_path, fx.path());
    EXPECT_EQ(state->folders.newpics_folder, fx.folder() + "newpic/");
    // The fixture holds two aspect rows, Head and then Flank, and they keep that order.
    ASSERT_EQ(state->aspect_count, 2);
    const AspectListRow& head = state->aspect_list[0];
    EXPECT_EQ(head.aspect, QStringLiteral("Head"));
    EXPECT_EQ(head.aspect_letter, QStringLiteral("HD"));
    EXPECT_EQ(head.cell_type, QStringLiteral("none"));
    EXPECT_EQ(head.pattern, QStringLiteral("black_stripe"));
    // Numeric and yes/no columns are kept as text here, such as "20", "False" and "True".
    EXPECT_EQ(head.show_n_spots, QStringLiteral("20"));
    EXPECT_EQ(head.all_green, QStringLiteral("False"));
    EXPECT_EQ(state->aspect_list[1].aspect, QStringLiteral("Flank"));
    EXPECT_EQ(state->aspect_list[1].all_green, QStringLiteral("True"));
}

TEST_F(OpenDatabaseTest, OpensOnlyExistingFilesEndingInLowerCaseDotDb) {
    FixtureDb fx;
    const QString upper = fx.folder() + "PROJECT.DB";
    ASSERT_TRUE(QFile::copy(fx.path(), upper));
    const QString other_suffix = fx.folder() + "project.mdb";
    ASSERT_TRUE(QFile::copy(fx.path(), other_suffix));
    // Only an existing file named with a lower-case ".db" is opened. An upper-case copy, another
    // suffix, a missing file and the folder itself are each turned down quietly, and no aspects
    // are loaded.
    for (const QString& path : {upper, other_suffix, fx.folder() + "missing.db", fx.folder()}) {
        const auto r = open_database_and_aspects({"", "", path}, *state, db);
        EXPECT_FALSE(r.opened) << path.toStdString();
        EXPECT_TRUE(r.error.isEmpty());
        EXPECT_FALSE(db.is_open());
        EXPECT_EQ(state->aspect_count, 0);
    }
}

TEST_F(OpenDatabaseTest, ReopensOnlyWhenThePathChangesAndKeepsRowsBeyondAShorterList) {
    FixtureDb a;
    FixtureDb b;
    // After these changes, database a has three aspects and b has one, so the second path gives
    // the shorter list.
    a.exec("INSERT INTO aspects (aspect, aspect_letter, cell_type, pattern) VALUES ('Tail', 'TL', 'none', 'none')");
    b.exec("DELETE FROM aspects WHERE aspect = 'Flank'");

    ASSERT_TRUE(open_database_and_aspects({"", "", a.path()}, *state, db).opened);
    const int generation = db.generation();
    // The same path again keeps the connection, so the generation does not move.
    ASSERT_TRUE(open_database_and_aspects({"", "", a.path()}, *state, db).opened);
    EXPECT_EQ(db.generation(), generation);
    EXPECT_EQ(state->aspect_count, 3);

    ASSERT_TRUE(open_database_and_aspects({"", "", b.path()}, *state, db).opened);
    // A different path reopens the database and raises the generation by one.
    EXPECT_EQ(db.generation(), generation + 1);
    EXPECT_EQ(db.path(), b.path());
    EXPECT_EQ(state->aspect_count, 1);
    // Only aspect_count shrinks. Slots past it still hold rows from the longer list, so readers
    // must stop at aspect_count.
    EXPECT_EQ(state->aspect_list[2].aspect, QStringLiteral("Tail"));  // left as it was
}

TEST_F(OpenDatabaseTest, MoreThanTenAspectsIsAnErrorThatChangesNothing) {
    FixtureDb fx;
    ASSERT_TRUE(open_database_and_aspects({"", "", fx.path()}, *state, db).opened);
    // Nine new rows make eleven aspects with the fixture's two, one over the limit. The letters
    // are zero-padded to two digits, so 3 becomes "03".
    for (int i = 3; i <= 11; ++i)
        fx.exec("INSERT INTO aspects (aspect, aspect_letter) VALUES (?, ?)",
                {QStringLiteral("A%1").arg(i), QStringLiteral("%1").arg(i, 2, 10, QChar('0'))});
    const auto r = open_database_and_aspects({"", "", fx.path()}, *state, db);
    EXPECT_FALSE(r.opened);
    EXPECT_TRUE(r.error.contains("11 aspects")) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains("at most 10"));
    // The rejected list leaves the earlier count and rows as they were.
    EXPECT_EQ(state->aspect_count, 2);
    EXPECT_EQ(state->aspect_list[1].aspect, QStringLiteral("Flank"));

    fx.exec("DELETE FROM aspects WHERE aspect = 'A11'");  // exactly ten is fine
    EXPECT_TRUE(open_database_and_aspects({"", "", fx.path()}, *state, db).opened);
    EXPECT_EQ(state->aspect_count, 10);
}

TEST_F(OpenDatabaseTest, EmptyTableAndEmptyFields) {
    FixtureDb fx;
    fx.exec("DELETE FROM aspects");
    ASSERT_TRUE(open_database_and_aspects({"", "", fx.path()}, *state, db).opened);
    EXPECT_EQ(state->aspect_count, 0);

    // A row with only its aspect set shows how empty columns read back: text as an empty string,
    // show_n_spots as "0" and all_green as "False".
    fx.exec("INSERT INTO aspects (aspect) VALUES ('Bare')");
    ASSERT_TRUE(open_database_and_aspects({"", "", fx.path()}, *state, db).opened);
    ASSERT_EQ(state->aspect_count, 1);
    const AspectListRow& row = state->aspect_list[0];
    EXPECT_EQ(row.aspect_letter, QString());
    EXPECT_EQ(row.cell_type, QString());
    EXPECT_EQ(row.show_n_spots, QStringLiteral("0"));
    EXPECT_EQ(row.all_green, QStringLiteral("False"));
}

TEST_F(OpenDatabaseTest, AFileThatIsNoDatabaseGivesAMessage) {
    FixtureDb fx;
    const QString junk = fx.folder() + "junk.db";
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A file of 2048 identical bytes is not a valid database, so the open fails with a message
    // that names the path.
    f.write(QByteArray(2048, 'j'));
    f.close();
    const auto r = open_database_and_aspects({"", "", junk}, *state, db);
    EXPECT_FALSE(r.opened);
    EXPECT_TRUE(r.error.contains(junk)) << r.error.toStdString();
}

// A database in a read-only folder (where SQLite cannot make its journal files) is
// reported with the cause and the folder, not only as "unable to open".
TEST_F(OpenDatabaseTest, ReadOnlyFolderIsNamed) {
    if (geteuid() == 0) GTEST_SKIP() << "the superuser may write to a read-only folder";
    QTemporaryDir dir;
    const QString folder = dir.path() + "/project";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/project.db";
    create_project_database(path);
    // The write bit is taken from the folder only after the database has been created inside it.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const auto r = open_database_and_aspects({"", "", path}, *state, db);
    // Restored right after the call, before any check, so the temporary folder can be cleaned up.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(r.opened);
    EXPECT_TRUE(r.error.contains("the folder " + folder + " is read-only")) << r.error.toStdString();
}

// SQLite opens a read-only file for reading without a word and fails only at the
// first write; the open refuses it, naming the file.
TEST_F(OpenDatabaseTest, ReadOnlyFileInAWritableFolderIsNamed) {
    if (geteuid() == 0) GTEST_SKIP() << "the superuser may write to a read-only file";
    FixtureDb fx;
    ASSERT_TRUE(QFile::setPermissions(fx.path(), QFileDevice::ReadOwner));
    const auto r = open_database_and_aspects({"", "", fx.path()}, *state, db);
    QFile::setPermissions(fx.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_FALSE(r.opened);
    // Refusing the file also leaves the connection closed.
    EXPECT_FALSE(db.is_open());
    EXPECT_TRUE(r.error.contains("\"" + fx.path() + "\": the file is read-only")) << r.error.toStdString();
}

TEST_F(OpenDatabaseTest, AFolderIsCalledAFolder) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/project.db";
    ASSERT_TRUE(QDir().mkpath(folder));
    // ProjectDatabase::open has its own wording for a folder. no_database_message also words the
    // case of a missing file differently.
    EXPECT_EQ(db.open(folder), "Project database \"" + folder + "\" is a folder, not a database file.");
    EXPECT_TRUE(no_database_message(folder).startsWith("\"" + folder + "\" is a folder, not a project database."));
    EXPECT_TRUE(no_database_message(dir.path() + "/none.db").startsWith("There is no project database at"));
}

}  // namespace
}  // namespace tavrin
