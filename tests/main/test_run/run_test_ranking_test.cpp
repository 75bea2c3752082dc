/*
 * Runs run_test_ranking through a TestRunHarness, which supplies a fixture database, a scripted
 * UI, a window, a chart and comparison drivers that log their names. The tests check the order of
 * steps, and that pending and library roles are swapped only while the comparisons run and always
 * given back, even on failure or program end. They also check the ranks drawn and stored, the
 * refusals before anything changes, and TestRoleSwap on its own.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <algorithm>
#include <stdexcept>
#include "main/test_run/test_role_swap.h"
#include "test_run_harness.h"

namespace tavrin {
namespace {

using testing::TestRunHarness;
using Roles = std::map<QString, QString>;

// Roles in the fixture before and after a run, keyed by cell, with AutoMatch as the value.
const Roles kBefore = {{"IMG001_HD", "P"}, {"IMG001_FL", "V"}, {"IMG002_HD", "E"},
                       {"IMG002_FL", "P"}, {"IMG003_HD", "L"}, {"IMG003_FL", "L"},
                       {"IMG004_HD", "L"}, {"IMG005_HD", "L"}, {"IMG006_HD", "L"}};
// While the comparisons run: real pending cells parked, library cells of animals whose
// ID does not begin with 1 to 9 pending; 7B and 9x stay in the library.
const Roles kDuring = {{"IMG001_HD", "T"}, {"IMG001_FL", "V"}, {"IMG002_HD", "E"},
                       {"IMG002_FL", "T"}, {"IMG003_HD", "L"}, {"IMG003_FL", "L"},
                       {"IMG004_HD", "P"}, {"IMG005_HD", "P"}, {"IMG006_HD", "L"}};

// Fills the given bars and repeats the last one up to the tenth, so {50, 100} stands for 50
// followed by nine bars of 100.
RankChart chart_of(std::initializer_list<Single> bars) {
    RankChart c;
    int i = 0;
    for (Single b : bars) c.cumulative[i++] = b;
    for (; i < RankChart::kBars; ++i) c.cumulative[i] = c.cumulative[i - 1];
    return c;
}

// seen is filled by a driver hook with the roles as they stand while the comparisons run.
struct RunTest : ::testing::Test {
    TestRunHarness h;
    Roles seen;

    // Scores with known ranks: with letter c Ab01's IMG001_HD ranks 2 (Cc3 scores
    // above its match), IMG002_HD 1, Cc3's pictures 2 (a tie counts against them);
    // with letter k IMG001_HD and IMG002_HD rank 1.
    void add_known_scores() {
        struct Row {
            const char *p, *f;
            Single score;
        };
        const Row rows[] = {{"IMG001_HD.c", "IMG002_HD", 0.9f}, {"IMG001_HD.c", "IMG003_HD", 0.5f},
                            {"IMG001_HD.c", "IMG004_HD", 0.95f}, {"IMG004_HD.c", "IMG005_HD", 0.4f},
                            {"IMG004_HD.c", "IMG003_HD", 0.3f}, {"IMG002_HD.c", "IMG005_HD", 0.4f},
                            {"IMG001_HD.k", "IMG002_HD", 0.8f}};
        for (const Row& r : rows) {
            const QString p = QString::fromLatin1(r.p), f = QString::fromLatin1(r.f);
            // A probe name carries its comparison letter after the dot, and left(6) gives the
            // picture names that temp stores beside the cell names.
            h.fx.add_temp(p.left(6), f.left(6), p, f, r.score);
        }
    }
};

TEST_F(RunTest, FullRunSwapsRolesForTheComparisonsRanksAndDrawsInOrder) {
    // The hook runs inside the old-style comparison, while the roles are swapped.
    h.comparisons.compare_old_style = h.driver("old", [&] { seen = h.roles(); });
    h.comparisons.compare_new_style = h.driver("new");
    h.comparisons.compare_sift_keys = h.driver("sift");
    h.comparisons.compare_legcodes = h.driver("leg", [&] { add_known_scores(); });
    h.comparisons.begin_run = h.driver("begin");
    h.comparisons.end_run = h.driver("end");
    h.run();

    // Key points before leg codes, in one comparison run; the ranks are calculated
    // once the roles are back; under the chart the caption and the full bar say the run
    // is over.
    EXPECT_EQ(h.log, (std::vector<QString>{"move", "show progress", "begin", "old", "new", "sift", "leg", "end",
                                           "caption calculating test ranks", "progress 0", "chart",
                                           "caption test ranks calculated", "progress 1"}));
    // The window is moved by 320 px before anything else happens, as the first log entry shows.
    EXPECT_EQ(h.window.moved_by, 320);
    ASSERT_EQ(h.ui.boxes.size(), 1u);
    EXPECT_EQ(h.ui.boxes[0].text, "tables will be updated - backup your database");
    EXPECT_EQ(h.ui.boxes[0].buttons, MsgButtons::OkCancel);
    EXPECT_TRUE(h.state.in_test_run);

    EXPECT_EQ(seen, kDuring);
    EXPECT_EQ(h.roles(), kBefore);  // no ChangePtoV: the compared cells are not moved to "V"

    // Separate series: best per cell gives 50 % at rank 1 and 50 % at rank 2.
    ASSERT_EQ(h.chart.drawn.size(), 1u);
    // temp is ranked and then emptied, and the by-extension counts are stored for each letter.
    EXPECT_EQ(h.chart.drawn[0], chart_of({50, 100}));
    EXPECT_EQ(h.fx.scalar("SELECT count(*) FROM temp").toInt(), 0);
    EXPECT_EQ(h.fx.rows("SELECT extension, rank, percent FROM ranks_by_extension ORDER BY 1, 2"),
              (std::vector<QVariantList>{{"c", 1, 25.0}, {"c", 2, 75.0}, {"k", 1, 100.0}}));
}

TEST_F(RunTest, CombineRanksPicturesAndSkipsTheCountsByExtension) {
    // Combined ranking takes the best over all letters per picture, giving 25 at rank 1. The
    // ranks_by_extension table is left alone, so its single earlier row remains.
    h.options.combine = true;
    h.fx.exec("INSERT INTO ranks_by_extension (extension, rank, percent) VALUES ('old', 1, 100)");
    h.comparisons.compare_old_style = h.driver("old", [&] { add_known_scores(); });
    h.comparisons.compare_new_style = h.driver("new");
    h.comparisons.compare_sift_keys = h.driver("sift");
    h.comparisons.compare_legcodes = h.driver("leg");
    h.run();
    ASSERT_EQ(h.chart.drawn.size(), 1u);
    EXPECT_EQ(h.chart.drawn[0], chart_of({25, 100}));
    EXPECT_EQ(h.fx.scalar("SELECT count(*) FROM ranks_by_extension").toInt(), 1);
}

TEST_F(RunTest, RanksOfAnEarlierRunAreReplaced) {
    // Rows left from an earlier run are cleared before ranking, so neither the rank-3 count nor
    // OLD01_HD's rank survives.
    h.fx.exec("INSERT INTO countranks (rank, n) VALUES (3, 7)");
    h.fx.exec("INSERT INTO ranks (pname, extension, rank) VALUES ('OLD01_HD', 'c', 3)");
    h.comparisons.compare_old_style = h.driver("old", [&] { add_known_scores(); });
    h.comparisons.compare_new_style = h.driver("new");
    h.comparisons.compare_sift_keys = h.driver("sift");
    h.comparisons.compare_legcodes = h.driver("leg");
    h.run();
    EXPECT_EQ(h.chart.drawn.at(0), chart_of({50, 100}));
    EXPECT_EQ(h.fx.scalar("SELECT count(*) FROM ranks WHERE pname = 'OLD01_HD'").toInt(), 0);
}

// The digit rule: only an ID whose first character is 1 to 9 keeps its cells in the
// library. A leading 0, a letter, a blank or no ID at all make a test subject.
TEST_F(RunTest, DigitRuleChoosesTheTestSubjects) {
    struct Case {
        const char* id;
        const char* during;
    };
    // The cells IMG010_HD to IMG015_HD are added as library cells with these IDs. The expected
    // role during the run shows which IDs make a test subject.
    const Case cases[] = {{"0Zed", "P"}, {"Zed9", "P"}, {" 5a", "P"}, {"5a", "L"}, {"1", "L"}, {"99", "L"}};
    int n = 10;
    for (const Case& c : cases) {
        const QString cell = QStringLiteral("IMG0%1_HD").arg(n);
        h.fx.add_cell(cell, cell.left(6), QString::fromLatin1(c.id), "Head", "M", "L");
        ++n;
    }
    // Cc3's cells lose their ID, which covers the case of no ID at all.
    h.fx.exec("UPDATE encounter SET ID = NULL WHERE ID = 'Cc3'");
    h.comparisons.compare_old_style = h.driver("old", [&] { seen = h.roles(); });
    h.comparisons.compare_new_style = h.driver("new");
    h.comparisons.compare_sift_keys = h.driver("sift");
    h.comparisons.compare_legcodes = h.driver("leg");
    const Roles before = h.roles();
    h.run();
    n = 10;
    for (const Case& c : cases) {
        EXPECT_EQ(seen[QStringLiteral("IMG0%1_HD").arg(n)], QString::fromLatin1(c.during)) << "ID \"" << c.id << "\"";
        ++n;
    }
    EXPECT_EQ(seen["IMG004_HD"], "P");  // no ID
    EXPECT_EQ(h.roles(), before);
}

TEST_F(RunTest, OnlyTheComparisonsWithLettersRun) {
    struct Case {
        AlgyLetters letters;
        std::vector<QString> ran;
    };
    // The letters map to comparisons by field: pairscan to old, compnew_corr or compnew_spot to
    // new, compsift to sift, and legcode to leg. A fresh harness per case keeps logs and charts
    // apart.
    const Case cases[] = {
        {{"p", "", "", "", ""}, {"old"}},
        {{"", "c", "", "", ""}, {"new"}},
        {{"", "", "s", "", ""}, {"new"}},
        {{"", "", "", "", "k"}, {"sift"}},
        {{"", "", "", "h", "k"}, {"sift", "leg"}},
        {{"", "", "", "", ""}, {}},
    };
    for (const Case& c : cases) {
        TestRunHarness t;
        t.state.algy_letters = c.letters;
        t.set_drivers();
        t.run();
        std::vector<QString> ran;
        for (const QString& e : t.log)
            if (e == "old" || e == "new" || e == "sift" || e == "leg") ran.push_back(e);
        EXPECT_EQ(ran, c.ran) << c.letters.pairscan.toStdString() << c.letters.compnew_corr.toStdString()
                              << c.letters.compnew_spot.toStdString() << c.letters.legcode.toStdString()
                              << c.letters.compsift.toStdString();
        // With nothing compared the queries rank an empty temp: a chart of zeros.
        if (c.ran.empty()) {
            // With nothing compared the chart is still drawn, with every bar at zero.
            EXPECT_EQ(t.chart.drawn.at(0), RankChart{});
        }
        EXPECT_EQ(t.ui.boxes.size(), 1u);  // only the backup warning
    }
}

// compare_new_style is left unset, so a second box lists it and the run goes on without it. begin
// and end are unset too, so they do not show in the log.
TEST_F(RunTest, MissingComparisonIsLeftOutWithAMessage) {
    h.comparisons.compare_old_style = h.driver("old");
    h.comparisons.compare_sift_keys = h.driver("sift");
    h.comparisons.compare_legcodes = h.driver("leg");
    h.run();
    ASSERT_EQ(h.ui.boxes.size(), 2u);
    EXPECT_EQ(h.ui.boxes[1].text, missing_comparisons_message({"the new-style comparison (compare_new_style)"}));
    EXPECT_TRUE(h.ui.boxes[1].text.contains("compare_new_style"));
    EXPECT_EQ(h.log, (std::vector<QString>{"move", "show progress", "old", "sift", "leg",
                                           "caption calculating test ranks", "progress 0", "chart",
                                           "caption test ranks calculated", "progress 1"}));
    EXPECT_EQ(h.roles(), kBefore);
}

TEST_F(RunTest, FailingComparisonStillRestoresTheRoles) {
    h.fx.exec("INSERT INTO countranks (rank, n) VALUES (2, 5)");
    h.comparisons.compare_old_style = h.driver("old");
    // The throw comes while the roles are swapped; end_run still closes the comparison run, the
    // roles come back, and countranks keeps its 5 because ranking never starts.
    h.comparisons.compare_new_style = h.driver("new", [&] {
        seen = h.roles();
        throw DatabaseError("disk full");
    });
    h.comparisons.compare_sift_keys = h.driver("sift");
    h.comparisons.compare_legcodes = h.driver("leg");
    h.comparisons.end_run = h.driver("end");
    EXPECT_THROW(h.run(), DatabaseError);
    EXPECT_EQ(seen, kDuring);
    EXPECT_EQ(h.roles(), kBefore);
    // Nothing after the fault runs but closing the comparison run: no further
    // comparison, no ranking, no chart.
    EXPECT_EQ(h.log, (std::vector<QString>{"move", "show progress", "old", "new", "end"}));
    EXPECT_EQ(h.fx.scalar("SELECT n FROM countranks WHERE rank = 2").toInt(), 5);
}

TEST_F(RunTest, ComparisonThatThrowsSomethingElseStillRestoresTheRoles) {
    // Any exception type, not only DatabaseError, passes out of the run after the roles are given
    // back.
    h.set_drivers([] { throw std::runtime_error("bad file"); });
    EXPECT_THROW(h.run(), std::runtime_error);
    EXPECT_EQ(h.roles(), kBefore);
}

TEST_F(RunTest, ComparisonThatEndsTheProgramRestoresTheRolesAfterTheMerges) {
    // The end hook stands for the merges done when the program ends; it sees the swapped roles,
    // and the roles are restored only after it.
    h.ui.set_end_hook([&] {
        h.log.push_back("merges");
        seen = h.roles();
    });
    h.set_drivers({}, [&] { h.ui.end_program(); });
    EXPECT_THROW(h.run(), ProgramEnded);
    EXPECT_EQ(h.ui.ends, 1);
    EXPECT_EQ(seen, kDuring);  // the end hook ran first, inside the run
    EXPECT_EQ(h.roles(), kBefore);
    EXPECT_EQ(h.log.back(), "merges");
}

TEST_F(RunTest, ComparisonThatSwallowsTheEndStopsTheRunAndRestores) {
    // Even when a comparison swallows ProgramEnded, the run notices that the program has ended. It
    // stops after "old" and throws again.
    h.set_drivers([&] {
        try {
            h.ui.end_program();
        } catch (const ProgramEnded&) {
        }
    });
    EXPECT_THROW(h.run(), ProgramEnded);
    EXPECT_EQ(h.log.back(), "old");
    EXPECT_EQ(h.roles(), kBefore);
}

TEST_F(RunTest, RolesThatCannotBeRestoredAreReported) {
    // Without these triggers no write of AutoMatch through the view succeeds. Restoring then fails
    // with a critical box, the swapped roles stay, and no chart is drawn.
    h.set_drivers([&] {
        // The database can no longer write AutoMatch through the view.
        for (const char* t : {"cells", "image", "encounter"})
            h.fx.exec(QStringLiteral("DROP TRIGGER SYSTEM_ImageLinks_update_%1").arg(t));
    });
    EXPECT_THROW(h.run(), DatabaseError);
    ASSERT_EQ(h.ui.boxes.size(), 2u);
    EXPECT_EQ(h.ui.boxes[1].icon, MsgIcon::Critical);
    EXPECT_TRUE(h.ui.boxes[1].text.startsWith("The test run could not give the pictures back their roles"));
    EXPECT_EQ(h.roles(), kDuring);
    EXPECT_EQ(std::count(h.log.begin(), h.log.end(), "chart"), 0);
}

TEST_F(RunTest, TempNotEmptyEndsTheProgramWithNothingChanged) {
    // A leftover temp row stops the run before the backup warning, with only the window move done
    // and the row kept.
    h.fx.add_temp("IMG001", "IMG003", "IMG001_HD.c", "IMG003_HD", 0.5f);
    h.set_drivers();
    EXPECT_THROW(h.run(), ProgramEnded);
    ASSERT_EQ(h.ui.boxes.size(), 1u);
    EXPECT_EQ(h.ui.boxes[0].text, "temp table is not empty - complete visual comparisons");
    EXPECT_EQ(h.ui.boxes[0].icon, MsgIcon::Critical);
    EXPECT_EQ(h.ui.boxes[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(h.log, (std::vector<QString>{"move"}));
    EXPECT_FALSE(h.state.in_test_run);
    EXPECT_EQ(h.roles(), kBefore);
    EXPECT_EQ(h.fx.scalar("SELECT count(*) FROM temp").toInt(), 1);
}

TEST_F(RunTest, CancelAtTheBackupWarningEndsTheProgramWithNothingChanged) {
    // Cancel at the backup warning ends the program before any role changes.
    h.ui.answers = {MsgResult::Cancel};
    h.set_drivers();
    EXPECT_THROW(h.run(), ProgramEnded);
    EXPECT_EQ(h.ui.ends, 1);
    EXPECT_EQ(h.log, (std::vector<QString>{"move"}));
    EXPECT_FALSE(h.state.in_test_run);
    EXPECT_EQ(h.roles(), kBefore);
}

TEST_F(RunTest, LastTestResultOnlyDrawsTheStoredResultAndCountsByExtension) {
    h.options.last_test_result = true;
    // Only stored rows are drawn. Counts of 3 at rank 1 and 1 at rank 3 out of 4 give 75, 75 and
    // 100. The ranks rows give 50 % each for rank 1 and rank 3 under extension c, and temp is not
    // checked or emptied.
    h.fx.exec("INSERT INTO countranks (rank, n) VALUES (1, 3), (3, 1)");
    h.fx.exec("INSERT INTO ranks (pname, extension, rank) VALUES ('IMG001_HD', 'c', 1), ('IMG002_HD', 'c', 3)");
    h.fx.add_temp("IMG001", "IMG003", "IMG001_HD.c", "IMG003_HD", 0.5f);
    h.set_drivers();
    h.run();
    EXPECT_EQ(h.log, (std::vector<QString>{"chart"}));
    EXPECT_EQ(h.chart.drawn.at(0), chart_of({75, 75, 100}));
    EXPECT_TRUE(h.ui.boxes.empty());
    EXPECT_FALSE(h.state.in_test_run);
    EXPECT_EQ(h.fx.scalar("SELECT count(*) FROM temp").toInt(), 1);
    EXPECT_EQ(h.fx.rows("SELECT extension, rank, percent FROM ranks_by_extension ORDER BY 2"),
              (std::vector<QVariantList>{{"c", 1, 50.0}, {"c", 3, 50.0}}));
}

TEST(TestRoleSwapTest, RestoreRunsOnceAndAnUnrestoredSwapIsUndoneOnLeaving) {
    TestRunHarness h;
    const Roles before = h.roles();
    {
        // Constructing the swap makes the change at once. Leaving the scope without restore undoes
        // it.
        TestRoleSwap swap(h.fx.db(), h.queries, h.ui);
        EXPECT_EQ(h.roles(), kDuring);
    }
    EXPECT_EQ(h.roles(), before);
    {
        TestRoleSwap swap(h.fx.db(), h.queries, h.ui);
        // After restore the destructor writes nothing, so the later "T" on IMG003_HD survives.
        swap.restore();
        // A cell made pending after the restore is not touched when leaving.
        h.fx.exec("UPDATE cells SET AutoMatch = 'T' WHERE cell = 'IMG003_HD'");
    }
    EXPECT_EQ(h.fx.automatch("IMG003_HD"), "T");
    EXPECT_TRUE(h.ui.boxes.empty());
}

}  // namespace
}  // namespace tavrin

namespace tavrin {
namespace {

// The operator copies the ".db" file while the backup question is shown: by then the
// write-ahead log must already be in it.
TEST(RunTestBackup, LogIsInTheDatabaseFileWhenTheBackupQuestionShows) {
    // Records the size of the SQLite write-ahead log file at the moment the backup warning text is
    // shown.
    struct LogWatchingUi : testing::ScriptedUiPort {
        QString log_file;
        qint64 log_size_at_question = -1;

    protected:
        MsgResult show_message(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title) override {
            if (text == QLatin1String(kBackupWarning)) log_size_at_question = QFileInfo(log_file).size();
            return ScriptedUiPort::show_message(text, buttons, icon, title);
        }
    };
    TestRunHarness h;
    // The insert puts data into the -wal file, as the size check before the run confirms.
    h.fx.exec("INSERT INTO compIDs (ID) VALUES ('written before the question')");
    LogWatchingUi ui;
    ui.log_file = h.fx.path() + "-wal";
    ASSERT_GT(QFileInfo(ui.log_file).size(), 0);
    ui.answers = {MsgResult::Cancel};
    // The context is built by hand so that this UI, rather than the harness's own, answers the
    // backup question.
    TestRunContext ctx{h.state, ui, h.fx.db(), h.queries, h.window, h.chart, h.comparisons};
    EXPECT_THROW(run_test_ranking(ctx, h.options), ProgramEnded);
    // A size of zero at the question means the log was moved into the database file first, so a
    // copy of the ".db" file alone is complete.
    EXPECT_EQ(ui.log_size_at_question, 0);
}

}  // namespace
}  // namespace tavrin
