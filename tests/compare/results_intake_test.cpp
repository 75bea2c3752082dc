/*
 * Tests the intake of one results file into the distribution, pretemp and temp tables through a
 * CompareHarness. The harness writes the file and add_results_to_tables reads it; the tests then
 * check the best pair kept per cell pair, the running per-cell statistics, the report counts, the
 * message boxes and the progress captions. Each pair line adds to the left statistics of its first
 * name and the right statistics of its second. The kept pair is put into a fixed order with a
 * small tag that records whether the file's order was kept. Standardised scores are checked
 * against normscore, using the statistics as they stand after the intake.
 */
#include <gtest/gtest.h>

#include <map>
#include "compare/pair_orientation.h"
#include "compare/results_intake.h"
#include "compare/standardise.h"
#include "compare_harness.h"

using namespace tavrin;
using namespace tavrin::testing;

namespace {

// Fixture cells: 1 IMG001_HD (animal Ab01, pending), 3 IMG002_HD (Ab01),
// 5 IMG003_HD (7B, library).
void add_head_distribution_rows(CompareHarness& h) {
    for (const char* f : {"IMG001_HD.h", "IMG002_HD.h", "IMG003_HD.h"}) h.add_distribution(f);
}

// Takes one file in (raw scores) and returns the best tagged score of each pair, as
// the intake keeps them for standardise: the highest tagged score of each pair.
std::vector<BestPair> load(CompareHarness& h, const QByteArray& text) {
    // Standardise is off, so the plan's maxscore is the tagged raw score. The plan comes from the
    // run before the tables are filled, and the tables are still updated so the caller can read
    // the statistics.
    h.write_file("Head", "M", "h", text);
    h.options.standardise = false;
    auto run = h.run();
    const IntakePlan plan = read_intake_plan(*run, "Head", "M", "h");
    add_results_to_tables(*run, "Head", "M", "h");
    return plan.pairs;
}

// Each test gets its own harness, with the three head cells already in the distribution table.
struct IntakeTest : ::testing::Test {
    CompareHarness h;
    void SetUp() override { add_head_distribution_rows(h); }
    std::vector<BestPair> load(const QByteArray& text) { return ::load(h, text); }
};

}  // namespace

TEST(Intake, RolesTagsAndStatisticsTable) {
    // The kept maxscore is the score rounded to eight decimals plus a tag: 2e-9 when the pair
    // keeps the file's order and 1e-9 when it is turned round. For example,
    // "IMG001_HD,IMG003_HD,0.25" under "$ library pending" gives pname 5, fname 1 and 0.250000001,
    // and 0.123456789 becomes 0.12345679 + 2e-9. Pending-pending pairs are ordered by name. Zero
    // and negative scores update the statistics but keep no pair. Two cells of one animal give
    // neither, except in a test run, which keeps the pair and leaves every statistic alone.
    struct Case {
        const char* name;
        const char* text;
        bool test_run;
        int pname, fname;  // 0: no pretemp row
        double stored;
        bool stats_change;
    } cases[] = {
        {"pending-library keeps file order", "$ pending library\r\nIMG001_HD,IMG003_HD,0.25\r\n", false, 1, 5,
         0.250000002, true},
        {"library-pending swaps", "$ library pending\r\nIMG001_HD,IMG003_HD,0.25\r\n", false, 5, 1, 0.250000001,
         true},
        {"pending-pending, first sorts first", "$ pending pending\r\nIMG001_HD,IMG003_HD,0.25\r\n", false, 1, 5,
         0.250000002, true},
        {"pending-pending, first sorts after", "$ pending pending\r\nIMG003_HD,IMG001_HD,0.25\r\n", false, 1, 5,
         0.250000001, true},
        {"no header: as pending-library", "IMG003_HD,IMG001_HD,0.25\r\n", false, 5, 1, 0.250000002, true},
        {"eight decimals", "IMG001_HD,IMG003_HD,0.123456789\r\n", false, 1, 5, 0.12345679 + 2e-9, true},
        {"zero score", "IMG001_HD,IMG003_HD,0\r\n", false, 0, 0, 0, true},
        {"negative score", "IMG001_HD,IMG003_HD,-0.5\r\n", false, 0, 0, 0, true},
        {"same animal dropped", "IMG001_HD,IMG002_HD,0.25\r\n", false, 0, 0, 0, false},
        {"same animal in a test run", "IMG001_HD,IMG002_HD,0.25\r\n", true, 1, 3, 0.250000002, false},
        {"test run keeps statistics", "IMG001_HD,IMG003_HD,0.25\r\n", true, 1, 5, 0.250000002, false},
        {"Can't and empty lines", "\r\nCan't read IMG001_HD,IMG003_HD,0.25\r\n\r\n", false, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompareHarness h;
        add_head_distribution_rows(h);
        h.state.in_test_run = c.test_run;
        auto rows = load(h, c.text);
        if (c.pname == 0) {
            EXPECT_TRUE(rows.empty());
        } else {
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].pname, c.pname);
            EXPECT_EQ(rows[0].fname, c.fname);
            EXPECT_DOUBLE_EQ(rows[0].maxscore, c.stored);
        }
        // Statistics follow the line's own order: first name left, second right.
        QVariantList untouched{0, 0.0, 0.0, 0, 0.0, 0.0};
        QByteArray text(c.text);
        // The line's first name decides which cell gets the left statistics, so the check finds
        // that cell from the text, not from the stored pair.
        bool a_first = text.contains("IMG001_HD,IMG003_HD");
        QVariantList first = h.distribution(a_first ? "IMG001_HD.h" : "IMG003_HD.h");
        QVariantList second = h.distribution(a_first ? "IMG003_HD.h" : "IMG001_HD.h");
        if (c.stats_change) {
            // The six values are Ln, Ls, Lss, Rn, Rs and Rss, as the UPDATE in the next test names
            // them. The first cell gains one left score s with square s*s and no right score, and
            // the second the mirror; 0.25 adds 0.25 to a sum and 0.0625 to a sum of squares.
            double s = QByteArray(c.text).split(',').last().trimmed().toDouble();
            EXPECT_EQ(first[0].toInt(), 1);
            EXPECT_DOUBLE_EQ(first[1].toDouble(), s);
            EXPECT_DOUBLE_EQ(first[2].toDouble(), s * s);
            EXPECT_EQ(first[3].toInt(), 0);
            EXPECT_EQ(second[0].toInt(), 0);
            EXPECT_EQ(second[3].toInt(), 1);
            EXPECT_DOUBLE_EQ(second[4].toDouble(), s);
            EXPECT_DOUBLE_EQ(second[5].toDouble(), s * s);
        } else {
            // When nothing counts, all three rows keep the six zeros they start with.
            for (const char* f : {"IMG001_HD.h", "IMG002_HD.h", "IMG003_HD.h"})
                EXPECT_EQ(h.distribution(f), untouched) << f;
        }
    }
}

TEST_F(IntakeTest, StatisticsAccumulateInFileOrderAndOnlyOnExistingRows) {
    // IMG003 has no distribution row, so its right statistics have nowhere to go. IMG001 starts
    // from Ln 2, which shows that the intake adds to existing sums.
    h.fixture.exec("DELETE FROM distribution WHERE filename = 'IMG003_HD.h'");
    h.fixture.exec("UPDATE distribution SET Ln = 2, Ls = 1.5, Lss = 1.25 WHERE filename = 'IMG001_HD.h'");
    // All three lines name one cell pair, so one best pair comes back.
    EXPECT_EQ(load("IMG001_HD,IMG003_HD,0.1\r\nimg001_hd,IMG003_HD,0.2\r\nIMG001_HD,IMG003_HD,-0.3\r\n").size(), 1u);
    QVariantList a = h.distribution("IMG001_HD.h");  // the lower-case name is the same row
    // Ln goes from 2 to 5 because every line counts, the negative one too. The sums add in file
    // order: Ls is 1.5 + 0.1 + 0.2 - 0.3, and Lss adds each square.
    EXPECT_EQ(a[0].toInt(), 5);
    EXPECT_DOUBLE_EQ(a[1].toDouble(), ((1.5 + 0.1) + 0.2) + -0.3);
    EXPECT_DOUBLE_EQ(a[2].toDouble(), ((1.25 + 0.1 * 0.1) + 0.2 * 0.2) + 0.3 * 0.3);
    EXPECT_TRUE(h.distribution("IMG003_HD.h").isEmpty());  // no row made
    EXPECT_EQ(h.count("temp"), 1);  // two positive lines of one pair
}

TEST_F(IntakeTest, UnusableLinesAreCountedAndReportedOnce) {
    // The four lines are one good line, one naming a cell with no row, one with no score and one
    // with a non-numeric score. The last two count as malformed, and one box shows the
    // unknown-cell line.
    h.write_file("Head", "M", "h",
                 "IMG001_HD,IMG003_HD,0.5\r\nIMG001_HD,NOSUCH_HD,0.5\r\nIMG001_HD,IMG003_HD\r\n"
                 "IMG001_HD,IMG003_HD,x\r\n");
    h.options.standardise = false;
    auto run = h.run();
    IntakeReport r = add_results_to_tables(*run, "Head", "M", "h");
    EXPECT_EQ(r.unknown_cells, 1);
    EXPECT_EQ(r.malformed, 2);
    EXPECT_EQ(r.stored, 1);
    EXPECT_EQ(r.candidates, 1);
    ASSERT_EQ(h.ui.boxes.size(), 1u);
    EXPECT_TRUE(h.ui.boxes[0].text.contains("IMG001_HD,NOSUCH_HD,0.5"));
    EXPECT_EQ(h.count("temp"), 1);
}

TEST_F(IntakeTest, MissingFileTakesInNothingAndCrashLeftRowsDoNotLeak) {
    // pretemp rows of this aspect and side left by an intake that never finished,
    // and rows of another aspect and side.
    h.fixture.exec("INSERT INTO pretemp (pname, fname, score, AspectSide) VALUES (1, 5, 0.9, 'HeadM'), "
                   "(4, 6, 0.8, 'FlankR')");
    // No results file exists for HeadMh, so no lines are read, yet the leftover HeadM pretemp rows
    // are cleared. The FlankR row shows that clearing is limited to this AspectSide value.
    auto run = h.run();
    IntakeReport r = add_results_to_tables(*run, "Head", "M", "h");
    EXPECT_EQ(r.lines, 0);
    EXPECT_EQ(h.count("temp"), 0);
    EXPECT_EQ(h.fixture.scalar("SELECT count(*) FROM pretemp WHERE AspectSide = 'HeadM'").toInt(), 0);
    EXPECT_EQ(h.fixture.scalar("SELECT count(*) FROM pretemp WHERE AspectSide = 'FlankR'").toInt(), 1);
    EXPECT_TRUE(h.ui.boxes.empty());
    // The progress captions still run from the intake step to the temp-table step.
    EXPECT_EQ(h.progress.captions.front(),
              QString("adding h type results for Head M to distribution and pretemp tables"));
    EXPECT_EQ(h.progress.captions.back(), QString("making temp table for HeadMh"));
}

TEST_F(IntakeTest, UnstandardisedRowsCarryTheBestRawScore) {
    h.options.standardise = false;
    // Both lines of the library-pending block name the same pair with IMG003 first, and the intake
    // turns them round so IMG001 comes first. The higher score 0.7, tagged 1e-9 for the swap,
    // beats 0.3 and becomes the one temp row. Temp keeps pname with its ".h" suffix and fname
    // without one, and uses the first six characters of each as the image names. The score passes
    // through float, hence the cast in the check.
    h.write_file("Head", "M", "h",
                 "$ pending library\r\nIMG001_HD,IMG003_HD,0.3\r\n$ library pending\r\nIMG003_HD,IMG001_HD,0.7\r\n"
                 "IMG003_HD,IMG001_HD,0.2\r\n");
    auto run = h.run();
    add_results_to_tables(*run, "Head", "M", "h");
    auto rows = h.fixture.rows("SELECT imgPname, imgFname, pname, fname, score FROM temp");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toString(), QString("IMG001"));
    EXPECT_EQ(rows[0][1].toString(), QString("IMG003"));
    EXPECT_EQ(rows[0][2].toString(), QString("IMG001_HD.h"));
    EXPECT_EQ(rows[0][3].toString(), QString("IMG003_HD"));
    EXPECT_EQ(rows[0][4].toDouble(), double(float(0.700000001)));
    // pretemp is emptied once temp is made.
    EXPECT_EQ(h.count("pretemp"), 0);
}

TEST_F(IntakeTest, StandardisedRowsUseTheRolesOfTheBestRow) {
    h.fixture.exec("INSERT INTO stats VALUES ('Head', 'h', 0.6, 0.1, 0.2, 0.1, 0.1)");
    // Distinct statistics per cell and role, 30 scores each.
    auto set = [&](const char* f, double lm, double rm) {
        h.fixture.exec("UPDATE distribution SET Ln = 30, Ls = ?, Lss = ?, Rn = 30, Rs = ?, Rss = ? WHERE filename = ?",
                       {30 * lm, 30 * lm * lm + 29 * 0.0025, 30 * rm, 30 * rm * rm + 29 * 0.0025, f});
    };
    set("IMG001_HD.h", 0.10, 0.15);
    set("IMG003_HD.h", 0.30, 0.35);
    // stats_of reads a cell's left (columns 0 to 2) or right (columns 3 to 5) count, sum and sum
    // of squares as floats.
    auto stats_of = [&](const char* f, bool left) {
        QVariantList d = h.distribution(f);
        int o = left ? 0 : 3;
        return RoleStats{d[o].toFloat(), d[o + 1].toFloat(), d[o + 2].toFloat()};
    };
    // These are the same five numbers as the stats row inserted above, so normscore here uses the
    // model the intake reads.
    const ScoreModel model{0.6, 0.1, 0.2, 0.1, 0.1};
    struct Case {
        const char* text;
        bool library_first;
    } cases[] = {
        {"$ pending library\r\nIMG001_HD,IMG003_HD,0.5\r\n", false},
        {"$ library pending\r\nIMG003_HD,IMG001_HD,0.5\r\n", true},
        // Equal eight-decimal scores: the file-order row wins.
        {"$ library pending\r\nIMG003_HD,IMG001_HD,0.5\r\n$ pending library\r\nIMG001_HD,IMG003_HD,0.5\r\n", false},
    };
    h.state.in_test_run = true;  // keep the statistics as set
    for (const Case& c : cases) {
        // temp is cleared before each case so that each case leaves one row to check.
        h.fixture.exec("DELETE FROM temp");
        h.write_file("Head", "M", "h", c.text);
        auto run = h.run();
        add_results_to_tables(*run, "Head", "M", "h");
        const char* left = c.library_first ? "IMG003_HD.h" : "IMG001_HD.h";
        const char* right = c.library_first ? "IMG001_HD.h" : "IMG003_HD.h";
        // The expected score pairs the right statistics of the line's second cell with the left
        // statistics of its first. Turning the line round therefore changes the result, while
        // pname stays the pending IMG001.
        double expected = normscore(0.5f, stats_of(right, false), stats_of(left, true), model, 0.0005);
        auto rows = h.fixture.rows("SELECT pname, score FROM temp");
        ASSERT_EQ(rows.size(), 1u) << c.text;
        EXPECT_EQ(rows[0][0].toString(), QString("IMG001_HD.h"));
        EXPECT_EQ(rows[0][1].toDouble(), double(float(expected))) << c.text;
    }
    EXPECT_TRUE(h.ui.boxes.empty());
}

TEST_F(IntakeTest, StandardisingAfterTheStatisticsUsesTheRowsAsWritten) {
    h.fixture.exec("INSERT INTO stats VALUES ('Head', 'h', 0.6, 0.1, 0.2, 0.1, 0.1)");
    h.fixture.exec("UPDATE distribution SET Ln = 30, Ls = 3.3, Lss = 0.5, Rn = 25, Rs = 4.1, Rss = 0.9 "
                   "WHERE filename = 'IMG001_HD.h'");
    h.fixture.exec("UPDATE distribution SET Ln = 28, Ls = 7.7, Lss = 2.3, Rn = 31, Rs = 9.2, Rss = 3.1 "
                   "WHERE filename = 'IMG003_HD.h'");
    // These statistics are read after the intake. Outside a test run, the intake adds this file's
    // lines to them before standardising.
    auto stats_of = [&](const char* f, bool left) {
        QVariantList d = h.distribution(f);
        if (d.isEmpty()) return RoleStats{};
        int o = left ? 0 : 3;
        return RoleStats{d[o].toFloat(), d[o + 1].toFloat(), d[o + 2].toFloat()};
    };
    const ScoreModel model{0.6, 0.1, 0.2, 0.1, 0.1};
    // The file names the cells in another letter case than the table; in the second
    // case the library cell has no row and counts as one without scores.
    for (bool library_row : {true, false}) {
        if (!library_row) h.fixture.exec("DELETE FROM distribution WHERE filename = 'IMG003_HD.h'");
        h.fixture.exec("DELETE FROM temp");
        // The pending cell is taken in anew (as after saving it again).
        h.fixture.exec("DELETE FROM taken_cells");
        // The best score differs between the two rounds so each round expects a distinct value. It
        // comes on the lower-case line, which must still match the upper-case rows.
        const double best = library_row ? 0.45 : 0.55;
        h.write_file("Head", "M", "h",
                     QByteArray("$ pending library\r\nimg001_hd,img003_hd,") + QByteArray::number(best) +
                         "\r\nIMG001_HD,IMG003_HD,0.3\r\n");
        auto run = h.run();
        add_results_to_tables(*run, "Head", "M", "h");
        // tagged_score gives the value kept for the best line, and normscore receives it as a
        // float, as the temp score is.
        const double expected =
            normscore(float(tagged_score(best, false)), stats_of("IMG003_HD.h", false), stats_of("IMG001_HD.h", true),
                      model, 0.0005);
        EXPECT_EQ(h.fixture.scalar("SELECT score FROM temp").toDouble(), double(float(expected))) << library_row;
    }
    EXPECT_TRUE(h.ui.boxes.empty());
}

TEST_F(IntakeTest, StandardiseFallbacksForAMissingModelAndABadPrior) {
    // No stats row exists yet for (Head, h), so the intake reports this and stores the tagged raw
    // score.
    h.write_file("Head", "M", "h", "IMG001_HD,IMG003_HD,0.5\r\n");
    auto run = h.run();
    add_results_to_tables(*run, "Head", "M", "h");  // no stats row for (Head, h)
    ASSERT_EQ(h.ui.boxes.size(), 1u);
    EXPECT_TRUE(h.ui.boxes[0].text.contains("no usable row for aspect Head and algorithm letter h"));
    EXPECT_EQ(h.fixture.scalar("SELECT score FROM temp").toDouble(), double(float(0.500000002)));

    h.fixture.exec("DELETE FROM temp");
    h.fixture.exec("DELETE FROM taken_cells");  // taken in anew, as after saving it again
    h.fixture.exec("INSERT INTO stats VALUES ('Head', 'h', 0.6, 0.1, 0.2, 0.1, 0.1)");
    // A prior that is not a number between 0 and 1 is reported in a second box, and the default
    // prior is used instead.
    h.options.prior_text = "abc";
    h.write_file("Head", "M", "h", "IMG001_HD,IMG003_HD,0.6\r\n");
    auto run2 = h.run();
    add_results_to_tables(*run2, "Head", "M", "h");
    ASSERT_EQ(h.ui.boxes.size(), 2u);
    EXPECT_TRUE(h.ui.boxes[1].text.contains("is not a number between 0 and 1"));
    double got = h.fixture.scalar("SELECT score FROM temp").toDouble();
    // Both cells have fewer than 20 scores: the worked value of the default prior.
    EXPECT_NEAR(got, 0.999647, 1e-6);
}

TEST(Intake, ManyCellsKeepTheirNamesScoresAndImages) {
    CompareHarness h;
    h.options.standardise = false;
    // Names look like P001_X_HD: a set letter and a zero-padded three-digit number, so left(6)
    // gives P001_X as the image name.
    auto name = [](const char* set, int k) { return QString("%1%2_X_HD").arg(set).arg(k, 3, 10, QChar('0')); };
    QByteArray text = "$ pending library\r\n";
    std::map<std::pair<QString, QString>, float> expected;
    for (int p = 1; p <= 30; ++p) h.fixture.add_cell(name("P", p), name("P", p).left(6), "AP" + QString::number(p), "Head", "M", "P");
    for (int q = 1; q <= 40; ++q) h.fixture.add_cell(name("L", q), name("L", q).left(6), "AL" + QString::number(q), "Head", "M", "L");
    for (int p = 1; p <= 30; ++p)
        for (int q = 1; q <= 40; ++q) {
            // p*41 + q is distinct for every pair because q stays below 41; p 1, q 1 gives 0.0042
            // and p 30, q 40 gives 0.127. With unique positive scores, any mix-up between rows
            // shows in the check.
            double s = (p * 41 + q) / 10000.0;
            text += (name("P", p) + "," + name("L", q) + "," + QString::number(s)).toUtf8() + "\r\n";
            expected[{name("P", p) + ".h", name("L", q)}] = float(tagged_score(s, false));
        }
    h.write_file("Head", "M", "h", text);
    auto run = h.run();
    IntakeReport r = add_results_to_tables(*run, "Head", "M", "h");
    // 30 pending cells times 40 library cells gives 1200 candidates, and every one reaches temp.
    EXPECT_EQ(r.candidates, 1200);
    auto rows = h.fixture.rows("SELECT imgPname, imgFname, pname, fname, score FROM temp");
    ASSERT_EQ(rows.size(), 1200u);
    for (const auto& row : rows) {
        auto it = expected.find({row[2].toString(), row[3].toString()});
        ASSERT_NE(it, expected.end()) << row[2].toString().toStdString() << " " << row[3].toString().toStdString();
        EXPECT_EQ(row[4].toDouble(), double(it->second));
        EXPECT_EQ(row[0].toString(), row[2].toString().left(6));
        EXPECT_EQ(row[1].toString(), row[3].toString().left(6));
    }
}
