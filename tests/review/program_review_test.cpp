/*
 * Runs visual confirm end to end on the real main window with a scripted UI port, a fixture
 * database and photo files written into its newpic folder. Each test writes the project ini, trims
 * the algorithm table and seeds the temp table of scored pairs, then drives the program by
 * clicking buttons in the order a user would: Start, Match, confirm, next extract, add. The checks
 * read captions, the merge count and the database, including what changes only once the merges are
 * applied.
 */
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "main/program/program.h"
#include "review/review_session.h"
#include "review_test_files.h"
#include "support/program_setup.h"
#include "support/fixture_db.h"
#include "support/qt_test_app.h"
#include "support/scripted_ui_port.h"

namespace tavrin {
namespace {

// Visual confirm from the Start button to the end of the program, on the real main
// window, with the review filling its two hand-over slots.
TEST(ProgramReview, VisualConfirmRunsOnTheMainWindowAndSavesTheMergesAtTheEnd) {
    // Without a display the widgets cannot be created, so the offscreen platform is used unless
    // one is already set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::qt_test_app();
    testing::FixtureDb fx;
    QTemporaryDir exe_dir;
    testing::ScriptedUiPort ui;
    {
        // The ini goes in the project folder; the scope closes the file before the program reads
        // it.
        QFile ini(fx.folder() + "korvix.ini");
        ini.open(QIODevice::WriteOnly);
        ini.write("[sample]\r\nMultiAspect=False\r\n");
    }
    // Pictures are shown from these files, so without them the review would report missing images.
    for (const char* p : {"P001", "P002", "P003"}) testing::write_photo(fx.folder() + "newpic/", p);
    // Only algorithm s remains, so the cell has a single letter to review.
    fx.exec("DELETE FROM algy WHERE letter <> 's'");
    // One scored pair: pending picture IMG001's Flank cell under algorithm s against library
    // picture IMG003's cell, score 0.75.
    fx.exec("INSERT INTO temp (imgPname, imgFname, pname, fname, score) VALUES "
            "('IMG001', 'IMG003', 'IMG001_FL.s', 'IMG003_FL', 0.75)");

    ProgramOptions options = tavrin::testing::test_program_options(exe_dir.path());
    Program program(ui, options);
    ReviewSession& review = program.review();

    FormMain& w = program.window();
    tavrin::testing::point_at_project(w, fx.path(), fx.folder());
    w.set_checked("chkComb", false);
    w.set_checked("chkCrop", true);
    w.set_checked(mode_option_name(RunMode::VisualConfirm), true);
    program.driver().cmdStart_click();

    // A score under 1 is shown as stored, 0.75 as 0.7500.
    EXPECT_EQ(w.caption("lblProgress"), "rank 1, best score with animal 7B is 0.7500");
    EXPECT_EQ(w.caption("lblWhichExtract"), "Comparing aspect Flank with algorithm s");
    EXPECT_FALSE(w.is_visible("cmdStart"));
    EXPECT_FALSE(review.view().picture_layer("picLibImage(0)")->pixmap().isNull());

    // Match then confirm records one merge between Ab01 and 7B; next extract then reaches the add
    // / don't-add decision.
    w.control_as<QPushButton>("cmdMatch")->click();
    w.control_as<QPushButton>("cmdContinue")->click();
    ASSERT_EQ(program.state().merge_count, 1);
    w.control_as<QPushButton>("cmdSetupChoice")->click();
    EXPECT_EQ(w.caption("cmdContinue"), "add this matched photo to library");
    w.control_as<QPushButton>("cmdContinue")->click();
    // Adding sets the cell's AutoMatch to "L".
    EXPECT_EQ(fx.automatch("IMG001_FL"), "L");
    EXPECT_TRUE(w.is_visible("cmdStart"));

    // "Next image": the merges are applied and, with nothing left, the program ends.
    EXPECT_THROW(program.driver().cmdStart_click(), ProgramEnded);
    EXPECT_EQ(fx.scalar("SELECT count(*) FROM encounter WHERE ID = 'Ab01' AND AutoMatched = 1").toInt(), 2);
    // No message box appeared at any step.
    EXPECT_TRUE(ui.boxes.empty());
}

// A confirmed match in which the candidate's ID survives renames the pending animal
// when the merges are applied; the cell's next algorithm letter is still reviewed
// under its new ID, and the add / don't-add question follows the last letter.
TEST(ProgramReview, AMatchKeepsTheRemainingLettersOfTheCell) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::qt_test_app();
    testing::FixtureDb fx;
    QTemporaryDir exe_dir;
    testing::ScriptedUiPort ui;
    {
        QFile ini(fx.folder() + "korvix.ini");
        ini.open(QIODevice::WriteOnly);
        ini.write("[sample]\r\nMultiAspect=False\r\n");
    }
    // Library animal Cd02, photographed in 2003, before the pending animal Ab01 (2004).
    fx.add_cell("IMG004_FL", "IMG004", "Cd02", "Flank", "L", "L");
    for (const char* p : {"P001", "P002", "P003", "P_IMG004"}) testing::write_photo(fx.folder() + "newpic/", p);
    // Algorithms s and c remain, so the cell is reviewed twice, once for each.
    fx.exec("DELETE FROM algy WHERE letter NOT IN ('s', 'c')");
    // Both letters pair IMG001's Flank cell with Cd02's cell, at 0.75 (s) and 0.5 (c).
    fx.exec("INSERT INTO temp (imgPname, imgFname, pname, fname, score) VALUES "
            "('IMG001', 'IMG004', 'IMG001_FL.s', 'IMG004_FL', 0.75), ('IMG001', 'IMG004', 'IMG001_FL.c', 'IMG004_FL', 0.5)");

    ProgramOptions options = tavrin::testing::test_program_options(exe_dir.path());
    Program program(ui, options);
    FormMain& w = program.window();
    tavrin::testing::point_at_project(w, fx.path(), fx.folder());
    w.set_checked("chkComb", false);
    w.set_checked("chkCrop", true);
    w.set_checked(mode_option_name(RunMode::VisualConfirm), true);
    program.driver().cmdStart_click();
    ASSERT_EQ(w.caption("lblWhichExtract"), "Comparing aspect Flank with algorithm s");

    w.control_as<QPushButton>("cmdMatch")->click();
    w.control_as<QPushButton>("cmdContinue")->click();
    // The merge is written to recorded_merges at once, with Cd02 surviving because it was
    // photographed first.
    EXPECT_EQ(fx.scalar("SELECT count(*) FROM recorded_merges WHERE old_id = 'Ab01' AND surviving_id = 'Cd02'").toInt(),
              1);
    // Moving to letter c applies the pending merges first, so Ab01's encounter is already renamed
    // when c is shown.
    w.control_as<QPushButton>("cmdSetupChoice")->click();  // the next letter, merges applied first
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text.toStdString();
    EXPECT_EQ(w.caption("lblWhichExtract"), "Comparing aspect Flank with algorithm c");
    // The candidate now carries the item's own ID, so it is shown as already matched.
    EXPECT_EQ(w.caption("lblProgress"), "already matched, check next library animal");
    EXPECT_EQ(fx.scalar("SELECT count(*) FROM encounter WHERE ID = 'Cd02'").toInt(), 2);

    w.control_as<QPushButton>("cmdSetupChoice")->click();
    EXPECT_EQ(w.caption("cmdContinue"), "add this matched photo to library");
    // After the last letter the matched photo is added, and every temp row of the cell, whatever
    // its letter, is gone.
    w.control_as<QPushButton>("cmdContinue")->click();
    EXPECT_EQ(fx.automatch("IMG001_FL"), "L");
    EXPECT_EQ(fx.scalar("SELECT count(*) FROM temp WHERE pname LIKE 'IMG001_FL.%'").toInt(), 0);
    EXPECT_TRUE(w.is_visible("cmdStart"));
    EXPECT_TRUE(ui.boxes.empty());
}

}  // namespace
}  // namespace tavrin
