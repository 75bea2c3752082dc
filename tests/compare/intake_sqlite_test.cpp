// The intake's statements by SQLite's own calls on the connection's handle and through
// Qt (the path of a Qt build carrying its own SQLite), each path chosen explicitly.
// Both give the same rows, and a statement that fails part way leaves the database as
// it was and names the database file. Where this Qt's SQLite is a copy of its own,
// the handle cannot take this program's calls and both runs go through Qt.
#include <gtest/gtest.h>

#include <QFile>
#include "compare/change_p_to_v.h"
#include "compare/compare_legcodes.h"
#include "compare/results_intake.h"
#include "compare_harness.h"
#include "shared/database/sqlite_library.h"

using namespace tavrin;
using namespace tavrin::testing;

namespace {

enum class Statements { Linked, ThroughQt };

const char* name_of(Statements s) { return s == Statements::Linked ? "SQLite's own calls" : "through Qt"; }

// A connection of its own on the fixture's file, checked as the program checks it.
struct Connection {
    ProjectDatabase db;
    ProjectQueries queries{db};
    Connection(const QString& path, Statements s)
        : db(s == Statements::Linked ? SqliteCalls::WhereLinked : SqliteCalls::ThroughQt) {
        EXPECT_EQ(db.open(path), QString());
        queries.prepare_queries({});
        EXPECT_EQ(takes_linked_sqlite_calls(db.connection()),
                  s == Statements::Linked && runs_on_linked_sqlite(db.connection()))
            << name_of(s);
    }
};

QString pending_cell(int p) { return QStringLiteral("P%1_HD").arg(p, 2, 10, QChar('0')); }
QString library_cell(int q) { return QStringLiteral("L%1_HD").arg(q, 3, 10, QChar('0')); }

// Everything the intake writes, row by row, in a fixed order.
std::vector<QVariantList> intake_rows(FixtureDb& fx) {
    std::vector<QVariantList> out;
    for (const char* sql : {"SELECT filename, Ln, Ls, Lss, Rn, Rs, Rss FROM distribution ORDER BY filename",
                            "SELECT imgPname, imgFname, pname, fname, score, extension FROM temp "
                            "ORDER BY pname, fname, score",
                            "SELECT cell_no, results_file FROM taken_cells ORDER BY 1, 2", "SELECT * FROM pretemp"})
        for (QVariantList& row : fx.rows(sql)) out.push_back(std::move(row));
    return out;
}

}  // namespace

// More cells than one lookup statement names and more candidates than one insert
// statement carries; zero, negative and same-animal lines; cells with and without
// distribution rows; standardised scores.
TEST(IntakeSqlite, ThroughQtTheIntakeWritesTheSameRows) {
    constexpr int kPending = 12, kLibrary = 450;
    std::vector<std::vector<QVariantList>> rows;
    for (Statements s : {Statements::Linked, Statements::ThroughQt}) {
        SCOPED_TRACE(name_of(s));
        FixtureDb fx;
        {
            ProjectDatabase::Transaction tx(fx.db());
            for (int p = 0; p < kPending; ++p) {
                fx.add_cell(pending_cell(p), pending_cell(p).left(3), "AP" + QString::number(p % 5), "Head", "M", "P");
                if (p != 3) fx.exec("INSERT INTO distribution (filename) VALUES (?)", {pending_cell(p) + ".h"});
            }
            for (int q = 0; q < kLibrary; ++q) {
                fx.add_cell(library_cell(q), library_cell(q).left(4), "AL" + QString::number(q % 40), "Head", "M", "L");
                if (q % 3 == 0) fx.exec("INSERT INTO distribution (filename) VALUES (?)", {library_cell(q) + ".h"});
            }
            fx.exec("INSERT INTO stats VALUES ('Head', 'h', 0.6, 0.1, 0.2, 0.1, 0.1)");
            tx.commit();
        }
        QByteArray text = "$ pending pending\r\n";
        for (int p = 0; p + 1 < kPending; ++p)
            text += (pending_cell(p + 1) + "," + pending_cell(p) + ",0." + QString::number(100 + p)).toUtf8() + "\r\n";
        text += "$ pending library\r\n";
        for (int p = 0; p < kPending; ++p)
            for (int q = 0; q < kLibrary; ++q)
                text += (pending_cell(p) + "," + library_cell(q) + "," +
                         QString::number(0.0013 * ((p * 7 + q) % 700) - 0.1, 'g', 12))
                            .toUtf8() +
                        "\r\n";
        text += "$ library pending\r\n" + (library_cell(1) + "," + pending_cell(0) + ",0.75\r\n").toUtf8();
        QFile f(fx.folder() + "HeadMh_results.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();

        Connection c(fx.path(), s);
        SharedState state;
        ScriptedUiPort ui;
        RecordingProgress progress;
        CompareOptions options;
        options.work_folder = fx.folder();
        CompareRun run(state, ui, progress, c.db, c.queries, options);
        for (int p = 0; p < kPending; ++p) run.mark_compared(pending_cell(p));
        const IntakeReport report = add_results_to_tables(run, "Head", "M", "h");
        EXPECT_GT(report.candidates, kLibrary);
        rows.push_back(intake_rows(fx));
    }
    ASSERT_EQ(rows[0].size(), rows[1].size());
    for (size_t i = 0; i < rows[0].size(); ++i) EXPECT_EQ(rows[0][i], rows[1][i]) << "row " << i;
}

// Two pending leg-code cells and one library cell, compared by the real driver.
void add_leg_codes(CompareHarness& h) {
    h.fixture.add_cell("IMG001_LC", "IMG001", "Ab01", "LegCode", "M", "P");
    h.fixture.add_cell("IMG004_LC", "IMG004", "C4", "LegCode", "M", "P");
    h.fixture.add_cell("IMG003_LC", "IMG003", "7B", "LegCode", "M", "L");
    h.fixture.exec("INSERT INTO codes (cell, code) VALUES ('IMG001_LC', 'ab12'), ('IMG004_LC', 'b12'), "
                   "('IMG003_LC', 'xab1')");
    h.options.standardise = false;
}

// A statement of the intake that fails at its step (here refused by a trigger, as a
// full disk or a damaged page would fail it) ends the press with a database error
// naming the database file; nothing of the results file is taken in, so the next
// press takes it all in, once.
TEST(IntakeSqlite, AFailingStatementRollsTheIntakeBack) {
    std::vector<QVariantList> uninterrupted;
    {
        CompareHarness h;
        add_leg_codes(h);
        compare_legcodes(*h.run());
        uninterrupted = intake_rows(h.fixture);
        ASSERT_GT(h.count("temp"), 0);
        ASSERT_GT(h.fixture.scalar("SELECT sum(Ln) FROM distribution").toInt(), 0);
    }
    struct Case {
        const char* statement;
        const char* trigger;
    } cases[] = {
        {"distribution update", "BEFORE UPDATE ON distribution"},
        {"temp insert", "BEFORE INSERT ON temp"},
    };
    for (Statements s : {Statements::Linked, Statements::ThroughQt})
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(name_of(s)) + ", " + k.statement);
            CompareHarness h;
            add_leg_codes(h);
            h.fixture.exec(QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'refused here'); END")
                               .arg(k.trigger));
            Connection c(h.fixture.path(), s);
            {
                CompareRun run(h.state, h.ui, h.progress, c.db, c.queries, h.options);
                try {
                    compare_legcodes(run);
                    ADD_FAILURE() << "the press went on";
                } catch (const DatabaseError& e) {
                    EXPECT_TRUE(e.message().contains("refused here")) << e.message().toStdString();
                    EXPECT_TRUE(e.message().contains("project database \"" + h.fixture.path() + "\""))
                        << e.message().toStdString();
                }
            }
            // The frame's empty distribution rows are there; nothing of the scores is.
            EXPECT_EQ(h.count("temp"), 0);
            EXPECT_EQ(h.count("taken_cells"), 0);
            EXPECT_EQ(h.fixture.scalar("SELECT sum(Ln + Rn) FROM distribution").toInt(), 0);

            h.fixture.exec("DROP TRIGGER refuse");
            CompareRun again(h.state, h.ui, h.progress, c.db, c.queries, h.options);
            compare_legcodes(again);
            EXPECT_EQ(intake_rows(h.fixture), uninterrupted);
            EXPECT_EQ(change_p_to_v(again), 2);
        }
}
