/*
 * Tests for the project database layer: splitting an SQL script into statements, creating a
 * project file, opening and reopening a ProjectDatabase, transactions, the record of a project's
 * first opening, and two views over the cells. Tests that need a freshly created file pass true to
 * FixtureDb. Tests that count sample rows, such as six cells or two encounters, use the default
 * fixture. Most checks read back through the fixture's own connection, which shows what actually
 * reached the file.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include "shared/database/first_opening.h"
#include "shared/database/project_database.h"
#include "support/fixture_db.h"

namespace tavrin {
namespace {

using testing::FixtureDb;

TEST(SplitSqlStatements, SplitsAtSemicolonsOutsideQuotesCommentsAndTriggers) {
    const QString script = QStringLiteral(
        "-- heading; with a semicolon\n"
        "CREATE TABLE a (x TEXT); /* block; comment */\n"
        "INSERT INTO a VALUES ('semi;colon'), ('it''s');\n"
        "CREATE TRIGGER t AFTER INSERT ON a BEGIN\n"
        "  UPDATE a SET x = 'y';\n"
        "  DELETE FROM a WHERE x = 'weekend';\n"
        "END;\n"
        "SELECT 1");
    // The semicolons in the line comment, the block comment, the quoted string and the trigger
    // body do not split the script. The last statement needs no closing semicolon, which gives
    // four pieces.
    const QStringList parts = split_sql_statements(script);
    ASSERT_EQ(parts.size(), 4);
    // Each piece is trimmed and loses its semicolon, and the leading comment is not kept with the
    // first piece.
    EXPECT_EQ(parts[0], QStringLiteral("CREATE TABLE a (x TEXT)"));
    EXPECT_EQ(parts[1], QStringLiteral("INSERT INTO a VALUES ('semi;colon'), ('it''s')"));
    EXPECT_TRUE(parts[2].startsWith(QStringLiteral("CREATE TRIGGER")));
    // The trigger stays one piece from CREATE to END, with its inner semicolons kept.
    EXPECT_TRUE(parts[2].endsWith(QStringLiteral("END")));
    EXPECT_EQ(parts[3], QStringLiteral("SELECT 1"));
}

TEST(CreateProjectDatabase, MakesEveryTableAndViewTheProgramNames) {
    FixtureDb fx(true);
    const QStringList names = {
        "encounter", "image", "cells", "aspects", "algy", "stats", "codes", "distribution", "pretemp", "temp",
        "scorelog", "compIDs", "ranks", "matches", "mergedranks", "nonmatches", "typeranks", "defaultrank",
        "countscum", "countranks", "IDs", "bestranks_overall", "ranks_by_extension", "countranks_by_extension",
        "saved_queries", "SYSTEM_ImageLinks", "SYSTEM_pending_cells", "SYSTEM_overall_ranks"};
    // Names are matched regardless of letter case. Each must appear exactly once in sqlite_master,
    // whether as a table or a view.
    for (const QString& name : names)
        EXPECT_EQ(fx.scalar("SELECT count(*) FROM sqlite_master WHERE name = ? COLLATE NOCASE", {name}).toInt(), 1)
            << name.toStdString();
    // A created project is left in write-ahead-log journal mode.
    EXPECT_EQ(fx.scalar("PRAGMA journal_mode").toString(), QStringLiteral("wal"));
}

TEST(CreateProjectDatabase, RefusesAnExistingFile) {
    FixtureDb fx(true);
    // Creating a project never overwrites: a path that already holds a file throws.
    EXPECT_THROW(create_project_database(fx.path()), DatabaseError);
}

TEST(CreateProjectDatabase, StatisticsColumnsDefaultToZero) {
    FixtureDb fx(true);
    fx.exec("INSERT INTO distribution (filename) VALUES ('c1.x')");
    // Only filename is given, so all six statistics columns take their defaults, which are zero
    // and not null.
    const auto row = fx.rows("SELECT Ln, Ls, Lss, Rn, Rs, Rss FROM distribution");
    ASSERT_EQ(row.size(), 1u);
    for (const QVariant& v : row[0]) {
        EXPECT_FALSE(v.isNull());
        EXPECT_EQ(v.toDouble(), 0.0);
    }
    // stats.p refuses an explicit null, and the fixture's exec reports the failure as
    // std::runtime_error.
    EXPECT_THROW(fx.exec("INSERT INTO stats (aspect, p) VALUES ('x', NULL)"), std::runtime_error);
}

TEST(ProjectDatabase, KeepsTheConnectionWhileThePathIsUnchangedAndReopensOnChange) {
    FixtureDb a;
    FixtureDb b;
    ProjectDatabase db;
    ASSERT_EQ(db.open(a.path()), QString());
    const int first = db.generation();
    int released = 0;
    // The hook counts how often the current connection is let go.
    const int token = db.add_release_hook([&] { ++released; });

    // The same path releases nothing and keeps the generation.
    EXPECT_EQ(db.open(a.path()), QString());
    EXPECT_EQ(db.generation(), first);
    EXPECT_EQ(released, 0);

    // Another path releases the old connection once and raises the generation by one.
    ASSERT_EQ(db.open(b.path()), QString());
    EXPECT_EQ(db.generation(), first + 1);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(db.path(), b.path());
    db.remove_release_hook(token);
}

TEST(ProjectDatabase, FailedOpenLeavesNothingOpen) {
    QTemporaryDir dir;
    const QString junk = dir.path() + "/junk.db";
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    ProjectDatabase db;
    // An empty returned string means success, and any text is the failure message.
    EXPECT_FALSE(db.open(junk).isEmpty());
    EXPECT_FALSE(db.is_open());
    // A missing path fails instead of creating a new file.
    EXPECT_FALSE(db.open(dir.path() + "/missing.db").isEmpty());
    EXPECT_FALSE(QFile::exists(dir.path() + "/missing.db"));
    // With nothing open, connection() throws instead of handing out a closed handle.
    EXPECT_THROW(db.connection(), DatabaseError);
}

TEST(ProjectDatabase, TwoConnectionsShareOneFile) {
    FixtureDb fx;
    ProjectDatabase other;
    ASSERT_EQ(other.open(fx.path()), QString());
    {
        // The commit happens on the second connection, and the fixture's connection then sees it,
        // which shows both use the same file.
        ProjectDatabase::Transaction tx(other);
        other.exec("UPDATE encounter SET AutoMatched = 1 WHERE encounter_no = 2");
        tx.commit();
    }
    EXPECT_EQ(fx.scalar("SELECT AutoMatched FROM encounter WHERE encounter_no = 2").toInt(), 1);
}

TEST(ProjectDatabase, TransactionRollsBackWithoutCommit) {
    FixtureDb fx;
    {
        ProjectDatabase::Transaction tx(fx.db());
        fx.exec("DELETE FROM cells");
    }
    // Leaving the scope without commit rolls back, so all six fixture cells remain.
    EXPECT_EQ(fx.scalar("SELECT count(*) FROM cells").toInt(), 6);
}

// What a project kept of its comparisons when this version first opened it: read
// before the opening adds its tables, and kept as it was at every later opening.
TEST(ProjectDatabase, RecordsTheLayoutOfItsFirstOpening) {
    const struct {
        const char* name;
        std::vector<const char*> earlier;  // turns the new project into the earlier layout
        ProjectLayout layout;
    } cases[] = {
        {"made by this version", {}, ProjectLayout::New},
        {"finished marks", {"DROP TABLE first_opening"}, ProjectLayout::FinishedMarks},
        {"per-cell record", {"DROP TABLE first_opening", "DROP TABLE finished_results"}, ProjectLayout::PerCellRecord},
        {"per-cell record after file digests",
         {"DROP TABLE first_opening", "DROP TABLE finished_results", "CREATE TABLE taken_results (x)"},
         ProjectLayout::PerCellAfterDigests},
        {"file digests",
         {"DROP TABLE first_opening", "DROP TABLE finished_results", "DROP TABLE taken_cells",
          "CREATE TABLE taken_results (x)"},
         ProjectLayout::FileDigests},
        {"no record",
         {"DROP TABLE first_opening", "DROP TABLE finished_results", "DROP TABLE taken_cells"},
         ProjectLayout::NoRecord},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureDb fx(true);
        for (const char* sql : c.earlier) fx.exec(sql);
        // Closed so that the next open meets the altered file as an earlier layout.
        fx.db().close();
        // Each case opens twice. The record must give the same layout both times and stay a single
        // row.
        for (int opening = 0; opening < 2; ++opening) {
            ASSERT_EQ(fx.db().open(fx.path()), QString());
            const std::optional<FirstOpening> first = read_first_opening(fx.db().connection());
            ASSERT_TRUE(first.has_value());
            EXPECT_EQ(first->layout, c.layout);
            EXPECT_TRUE(first->when.isValid());
            EXPECT_EQ(fx.scalar("SELECT count(*) FROM first_opening").toInt(), 1);
            fx.db().close();
        }
    }
}

TEST(ImageLinksView, JoinsCellsWithPictureAndAnimalAndWritesThrough) {
    FixtureDb fx;
    // The view has one row per cell, six here, each carrying the ID from its encounter.
    EXPECT_EQ(fx.scalar("SELECT count(*) FROM SYSTEM_ImageLinks").toInt(), 6);
    EXPECT_EQ(fx.scalar("SELECT ID FROM SYSTEM_ImageLinks WHERE cell = 'img002_fl'").toString(), QStringLiteral("Ab01"));

    // Writes to the view land in cells, and the cell name in WHERE matches regardless of letter
    // case.
    fx.exec("UPDATE SYSTEM_ImageLinks SET AutoMatch = 'V', tagged = 1, off_square = 0.25, side = 'L' "
            "WHERE cell = 'IMG002_FL'");
    const auto row = fx.rows("SELECT AutoMatch, tagged, off_square, side FROM cells WHERE cell_no = 4");
    EXPECT_EQ(row[0][0].toString(), QStringLiteral("V"));
    EXPECT_EQ(row[0][1].toInt(), 1);
    EXPECT_EQ(row[0][2].toDouble(), 0.25);
    EXPECT_EQ(row[0][3].toString(), QStringLiteral("L"));
    // Other cells of the same picture and animal are untouched.
    EXPECT_EQ(fx.automatch("IMG002_HD"), QStringLiteral("E"));

    // A change of letter case alone is still written.
    fx.exec("UPDATE SYSTEM_ImageLinks SET AutoMatch = 'v' WHERE cell = 'IMG002_FL'");  // letter case only
    EXPECT_EQ(fx.automatch("IMG002_FL"), QStringLiteral("v"));

    // Setting ID through the view changes the encounter row, not the cell.
    fx.exec("UPDATE SYSTEM_ImageLinks SET ID = 'Zz9' WHERE cell = 'IMG003_HD'");
    EXPECT_EQ(fx.scalar("SELECT ID FROM encounter WHERE encounter_no = 2").toString(), QStringLiteral("Zz9"));
}

TEST(PendingCellsView, ShowsOnlyTheAnimalsInCompIDs) {
    FixtureDb fx;
    // compIDs starts empty, so no cells show. Adding AB01, in other case than the stored Ab01,
    // shows that animal's four cells.
    EXPECT_EQ(fx.scalar("SELECT count(*) FROM SYSTEM_pending_cells").toInt(), 0);
    fx.exec("INSERT INTO compIDs (ID) VALUES ('AB01')");
    EXPECT_EQ(fx.scalar("SELECT count(*) FROM SYSTEM_pending_cells").toInt(), 4);
}

}  // namespace
}  // namespace tavrin
