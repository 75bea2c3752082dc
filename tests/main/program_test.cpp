/*
 * Exercises the whole program through ProgramRig, pressing Start in each run mode and checking
 * message boxes, database rows, window captions and the recorded hand-overs. The cases cover a
 * batch compare that refills compIDs and writes DataFolder.txt, outside programs that are missing,
 * a batch extraction to the end of its list, a missing database or settings file, a visual confirm
 * without its review, the filter banks built from aspect rows, and the real leg-code comparison
 * started from a foreign working folder. The last test checks on ProjectDriverDatabase alone that
 * the compIDs refill is applied as a single change.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "main/program/program.h"
#include "main/settings/read_aspect_row.h"
#include "support/program_setup.h"
#include "support/fixture_db.h"
#include "support/outside_program_stubs.h"
#include "support/qt_test_app.h"
#include "support/scripted_ui_port.h"
#include "program_rig.h"

using namespace tavrin;
using tavrin::testing::FixtureDb;
using tavrin::testing::ScriptedUiPort;

using tavrin::testing::ProgramRig;

TEST(Program, BatchCompareOnTheFixtureRefillsCompIdsAndWritesTheFoldersFile) {
    ProgramRig r("[sample]\r\nMultiAspect=True\r\n");
    // A stale row, so the check below shows the refill replaced the table rather than adding to
    // it.
    r.fixture.exec("INSERT INTO compIDs (ID) VALUES ('old')");
    r.fixture.add_cell("IMG009_HD", "IMG009", "Zz9", "Head", "M", "P");
    // Batch size 1: of the two pending animals only one goes into compIDs.
    r.program->window().set_caption("txtNumPend", "1");
    r.choose(RunMode::BatchCompare);
    EXPECT_TRUE(r.press());

    // "combine" is ticked: the waiting list counts animals with cells at "V".
    ASSERT_EQ(r.ui.boxes.size(), 1u);
    EXPECT_EQ(r.ui.boxes[0].text, "1 records waiting for visual checking will be compared");
    const auto ids = r.fixture.rows("SELECT ID FROM compIDs");
    ASSERT_EQ(ids.size(), 1u);  // batch size 1 of the two pending animals
    EXPECT_NE(ids[0][0].toString(), "old");
    // Without real_legcodes every comparison is a recorder, called in this order, with ChangePtoV
    // last.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"old", "new", "legcodes", "sift", "PtoV"}));
    EXPECT_EQ(r.program->state().algy_letters.legcode, "h");
    EXPECT_EQ(r.program->state().cell_lookup[4].cell, "IMG002_FL");
    EXPECT_EQ(r.program->state().cell_lookup[4].id, "Ab01");
    EXPECT_EQ(r.program->window().caption("lblTitle"), "Batch compare completed - run visual confirm");
    EXPECT_EQ(r.ui.beeps, std::vector<unsigned>{0x40});

    QFile folders(r.exe_dir.path() + "/DataFolder.txt");
    ASSERT_TRUE(folders.open(QIODevice::ReadOnly));
    // Three CRLF-ended lines: the project folder, the database path and the project's newpic/
    // folder.
    EXPECT_EQ(folders.readAll(), (r.fixture.folder() + "\r\n" + r.fixture.path() + "\r\n" + r.fixture.folder() +
                                  "newpic/\r\n")
                                     .toUtf8());
}

TEST(Program, StartWithAMissingOutsideProgramSaysSoBeforeAnythingChanges) {
    struct Case {
        RunMode mode;
        const char* letters_off;  // algorithm types switched off
        const char* missing;      // the program named, or none
    };
    // The last case switches off CompSift; with no key points needed, MakeKeys is not required and
    // the press reaches the first picture.
    const Case cases[] = {
        {RunMode::BatchCompare, "", "pairscanx"},
        {RunMode::BatchExtract, "", "MakeKeys"},
        {RunMode::RealTimeIdent, "", "MakeKeys"},
        {RunMode::BatchExtract, "'CompSift'", nullptr},  // no key points: nothing to start
    };
    for (const Case& c : cases) {
        // with_programs false leaves no outside programs in the exe folder.
        ProgramRig r("[sample]\r\nMultiAspect=True\r\n", false, /*with_programs=*/false);
        r.fixture.exec(QStringLiteral("UPDATE algy SET letter = '' WHERE type IN (%1)").arg(c.letters_off));
        r.fixture.exec("INSERT INTO compIDs (ID) VALUES ('old')");
        const QString before = r.fixture.automatch("IMG002_HD");
        r.choose(c.mode);
        EXPECT_TRUE(r.press());
        if (!c.missing) {
            EXPECT_EQ(r.program->window().caption("cmdStart"), "Next image");
            continue;
        }
        SCOPED_TRACE(c.missing);
        ASSERT_EQ(r.ui.boxes.size(), 1u);  // no question came first
        EXPECT_TRUE(r.ui.boxes[0].text.contains(r.exe_dir.path() + "/" + c.missing));
        EXPECT_FALSE(r.ui.ended());
        EXPECT_TRUE(r.calls.empty());
        EXPECT_EQ(r.program->window().caption("cmdStart"), "Start");
        // The picture's state and the stale compIDs row are untouched, so the check ran before
        // anything was written.
        EXPECT_EQ(r.fixture.automatch("IMG002_HD"), before);
        EXPECT_EQ(r.fixture.rows("SELECT ID FROM compIDs").size(), 1u);
    }
}

TEST(Program, BatchExtractStoresOutcomesAndEndsWithMergesApplied) {
    ProgramRig r;
    r.fixture.add_cell("IMG010_FL", "IMG010", "Cc3", "Flank", "L", "E");
    r.choose(RunMode::BatchExtract);
    EXPECT_TRUE(r.press());  // IMG002_HD, a Head picture: stripe bank
    EXPECT_EQ(r.fixture.automatch("IMG002_HD"), "S");
    EXPECT_EQ(r.program->window().caption("cmdStart"), "Next image");
    EXPECT_TRUE(r.program->window().is_visible("cmdStart"));
    EXPECT_EQ(r.program->state().border_width, 12);
    // The Head row's filter-bank values override korvix.ini.
    EXPECT_EQ(r.program->state().settings.to_r, 8);

    // The second window accepts, so IMG010_FL stays at E and its extract is shown instead of
    // stored.
    r.window_outcome = 'a';
    EXPECT_TRUE(r.press());  // IMG010_FL: Flank has "white_dots"
    EXPECT_EQ(r.fixture.automatch("IMG010_FL"), "E");  // waits for "Save extract"
    // The first picture gets the stripe bank and the window, the second the dot bank, the window
    // and show_extract.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"stripes", "window", "dots", "window", "show_extract"}));

    // Merges left in the database were applied once when it was opened.
    EXPECT_EQ(r.merges_applied, 1);
    // With the list done, the press ends the program and the merges are applied a second time.
    EXPECT_FALSE(r.press());  // the list is done
    EXPECT_TRUE(r.ui.ended());
    EXPECT_EQ(r.merges_applied, 2);
}

TEST(Program, MissingDatabaseOrSettingsFileIsReportedAndNothingRuns) {
    ProgramRig r;
    r.program->window().set_caption("txtDatabase", r.fixture.folder() + "missing.db");
    r.choose(RunMode::BatchCompare);
    EXPECT_TRUE(r.press());
    ASSERT_EQ(r.ui.boxes.size(), 1u);
    EXPECT_TRUE(r.ui.boxes[0].text.contains("missing.db"));
    EXPECT_FALSE(QFile::exists(r.exe_dir.path() + "/DataFolder.txt"));

    // Second round: the database is restored but the settings file is gone, and that alone is
    // reported.
    QFile::remove(r.fixture.folder() + "korvix.ini");
    r.program->window().set_caption("txtDatabase", r.fixture.path());
    EXPECT_TRUE(r.press());
    EXPECT_EQ(r.ui.boxes.size(), 2u);
    EXPECT_TRUE(r.ui.boxes[1].text.contains("korvix.ini"));
    EXPECT_TRUE(r.calls.empty());
    EXPECT_FALSE(r.ui.ended());
}

TEST(Program, VisualConfirmWithoutTheReviewSaysSoAndEnds) {
    ProgramRig r;
    r.program->handovers().vcheck = nullptr;  // a build without the review
    r.choose(RunMode::VisualConfirm);
    EXPECT_FALSE(r.press());
    ASSERT_FALSE(r.ui.boxes.empty());
    EXPECT_TRUE(r.ui.boxes.back().text.contains("vcheck"));
    EXPECT_TRUE(r.program->window().is_visible("picPendImage"));
}

TEST(Program, FilterBanksAreBuiltByThePatternNumerics) {
    tavrin::testing::qt_test_app();
    FixtureDb fixture;
    ScriptedUiPort ui;
    QTemporaryDir exe;
    ProgramOptions options = tavrin::testing::test_program_options(exe.path());
    Program program(ui, options);
    ProjectQueries q(fixture.db());
    q.prepare_queries({});
    // A false result from read_aspect_row is taken as the row having been read into settings.
    ASSERT_FALSE(read_aspect_row(q, "Head", program.state().settings));  // radii 2..8 step 2, 0..180 step 30
    program.handovers().calc_stripe_wavelet();
    // 4 radii (2, 4, 6, 8) times 7 angles (0, 30, ..., 180) make 28 filters.
    EXPECT_EQ(program.pattern_workspace().bank.size(), 4 * 7);
    ASSERT_FALSE(read_aspect_row(q, "Flank", program.state().settings));  // radii 3..9 step 3
    program.handovers().calc_dot_wavelet();
    // Dot filters have no angle here: radii 3, 6, 9 give 3 filters.
    EXPECT_EQ(program.pattern_workspace().bank.size(), 3);
    // These hand-overs are the program's own, set by Program itself without any rig.
    EXPECT_TRUE(program.handovers().edge_distance_map);
    EXPECT_TRUE(program.handovers().extraction_window);
}

TEST(Program, LegCodeBatchCompareRunsTheRealDriversAndMovesCellsToReview) {
    ProgramRig r("[sample]\r\nMultiAspect=False\r\n", true);
    r.leg_codes_only();
    // Started from a folder of its own: the work files must go to the project's work folder.
    QTemporaryDir start_dir;
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(start_dir.path());
    r.choose(RunMode::BatchCompare);
    const bool went_on = r.press();
    // The working folder is restored before the assert, so a failed press cannot leave later tests
    // running in start_dir.
    QDir::setCurrent(cwd);
    ASSERT_TRUE(went_on);
    // Nothing was written to the folder the program was started from.
    EXPECT_TRUE(QDir(start_dir.path()).isEmpty());
    EXPECT_TRUE(QFileInfo(r.fixture.folder() + "work").isDir());  // made by the press; taken-in results are deleted
    EXPECT_TRUE(r.calls.empty());
    EXPECT_EQ(r.fixture.automatch("IMG001_LC"), "V");
    EXPECT_EQ(r.fixture.automatch("IMG001_HD"), "P");  // not compared by this run: stays pending
    EXPECT_GE(r.fixture.scalar("SELECT count(*) FROM temp").toInt(), 1);
    EXPECT_EQ(r.program->window().caption("lblTitle"), "Batch compare completed - run visual confirm");
}

// The compIDs refill of a Start press is one change: a refill that fails part way
// leaves the batch that another instance may be working on as it was.
TEST(ProjectDriverDatabase, CompIdsAreEmptiedAndRefilledAsOneChange) {
    FixtureDb fx;
    ProjectQueries q(fx.db());
    q.prepare_queries({true, false, false});
    ProjectDriverDatabase db(q);
    fx.exec("INSERT INTO compIDs (ID) VALUES ('old')");
    // The trigger aborts any insert of 'bad', so the first refill below fails part way.
    fx.exec("CREATE TRIGGER refuse BEFORE INSERT ON compIDs WHEN NEW.ID = 'bad' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto ids = [&] {
        QStringList out;
        for (const QVariantList& r : fx.rows("SELECT ID FROM compIDs ORDER BY rowid")) out << r[0].toString();
        return out;
    };
    EXPECT_THROW(db.replace_compids({"Ab01", "bad"}), DatabaseError);
    // The failed refill left only the old row: the delete and the partial insert were undone
    // together.
    EXPECT_EQ(ids(), QStringList{"old"});
    db.replace_compids({"Ab01", "7B"});
    // rowid order shows the new ids stored in the order given.
    EXPECT_EQ(ids(), (QStringList{"Ab01", "7B"}));
}
