/*
 * Runs the whole program on the fixture database through the spot-based extraction screen: a batch
 * extraction from Start to a saved extract, the placement of the spot and seed counts at two
 * screen sizes, and a real-time save that hands the cell to review. PatternRig prepares the
 * database and settings file, builds the Program, swaps its extraction window for one that fills a
 * striped extract and accepts it, and points the window at the project. Each test presses Start
 * through the driver and clicks cmdSeed before cmdSaveExtract, since the save button only shows
 * once seeds are set.
 */
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>
#include "main/program/program.h"
#include "main/window/fitted_caption.h"
#include "support/program_setup.h"
#include "support/fixture_db.h"
#include "support/qt_test_app.h"
#include "support/scripted_ui_port.h"

using namespace tavrin;

namespace {

// The program on the fixture database with only the new-style spot letter set; the
// extraction window hands back a striped extract.
struct PatternRig {
    // program is declared last, so it is destroyed before the port, folder and database it was
    // built over.
    tavrin::testing::FixtureDb fixture;
    QTemporaryDir exe;
    tavrin::testing::ScriptedUiPort ui;
    std::unique_ptr<Program> program;

    explicit PatternRig(QSize screen = QSize(1280, 1024)) {
        tavrin::testing::qt_test_app();
        fixture.exec("DELETE FROM algy WHERE type <> 'compnew_spot'");
        QFile ini(fixture.folder() + "korvix.ini");
        ini.open(QIODevice::WriteOnly);
        // library_name is the folder under the project where the saved extract lands, as the first
        // test checks for compnew/IMG002_HD.
        ini.write("[sample]\r\nlibrary_name=compnew/\r\ndilate_proportion=0.3\r\navg_depth_default=10\r\n");
        ini.close();
        ProgramOptions options = tavrin::testing::test_program_options(exe.path(), screen);
        program = std::make_unique<Program>(ui, options);
        // Set before the window is pointed at the project, so the extractions the tests start use
        // this window.
        program->handovers().extraction_window = [this] {
            Extract& ex = program->state().extract;
            for (int r = 1; r <= 256; ++r)
                for (int c = 1; c <= 256; ++c) {
                    // A stripe pattern along the columns whose phase drifts slowly down the rows;
                    // as sin lies in -1..1, v stays within 28..228, e.g. r = c = 1 gives about
                    // 157.6.
                    const double v = 128 + 100 * std::sin(c * 0.25 + std::sin(r * 0.05));
                    ex.values(r, c) = v;
                    for (auto& plane : ex.rgb) plane(r, c) = Integer(v);
                }
            // The tests rely on this flag being set after the window returns in order to reach
            // cmdSeed.
            ex.accepted = true;
        };
        FormMain& w = program->window();
        tavrin::testing::point_at_project(w, fixture.path(), fixture.folder());
    }
    FormMain& window() { return program->window(); }
    // A real mouse click on the named button, so the window's own handlers run rather than a state
    // being set directly.
    void click(const char* button) { QTest::mouseClick(window().control_as<QAbstractButton>(button), Qt::LeftButton); }
};

TEST(PatternWindowInProgram, BatchExtractThroughSpotToolsSeedsAndSave) {
    PatternRig r;
    FormMain& w = r.window();
    w.set_checked("optBatchExtract", true);
    r.program->driver().cmdStart_click();
    // Any message box raised during the press fails the test, with its text.
    for (const auto& b : r.ui.boxes) ADD_FAILURE() << b.text.toStdString();
    EXPECT_EQ(w.caption("lblExtract"), "extract from IMG002_HD, 1 of 1");
    EXPECT_TRUE(w.is_visible("cmdSeed"));
    EXPECT_TRUE(w.is_visible("hscAvgDepth"));
    EXPECT_FALSE(w.is_visible("cmdSaveExtract"));
    EXPECT_FALSE(w.is_visible("cmdStart"));
    EXPECT_GT(r.program->state().spot_table.spot_count, 0);
    EXPECT_TRUE(w.caption("lblNumberSpots").startsWith("# spots = "));

    r.click("cmdSeed");
    EXPECT_TRUE(w.is_visible("cmdSaveExtract"));
    EXPECT_TRUE(w.caption("lblNumberSeeds").startsWith("# sets = "));
    r.click("cmdSaveExtract");
    for (const auto& b : r.ui.boxes) ADD_FAILURE() << b.text.toStdString();
    EXPECT_EQ(r.fixture.automatch("IMG002_HD"), "P");
    EXPECT_TRUE(QFile::exists(r.fixture.folder() + "compnew/IMG002_HD"));
    EXPECT_TRUE(w.is_visible("cmdStart"));
}

// Whether the caption of `name` is whole where the window shows it: nothing shown
// lies over the label, which is tall enough for its font and wide enough for its text.
::testing::AssertionResult caption_in_the_open(FormMain& w, const char* name) {
    // A control that is missing or not a FittedLabel casts to null and is reported as not shown.
    auto* label = dynamic_cast<FittedLabel*>(w.control(name));
    if (!label || label->isHidden()) return ::testing::AssertionFailure() << name << " is not shown";
    // Only the window's direct children are checked for overlap; widgets nested inside them are
    // not.
    for (QWidget* other : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (other != label && !other->isHidden() && other->geometry().intersects(label->geometry()))
            return ::testing::AssertionFailure() << other->objectName().toStdString() << " lies over " << name;
    const QFont font = label->caption_font();
    const QFontMetrics fm(font);
    if (label->contentsRect().height() < fm.height())
        return ::testing::AssertionFailure() << name << " is " << label->contentsRect().height() << " high for a "
                                             << fm.height() << " pixel font";
    // A caption counts as cut when its fitted font fell below kSmallestCaptionPoints or its text
    // is wider than the caption box, even if the height passed.
    if (font.pointSizeF() < kSmallestCaptionPoints || fm.horizontalAdvance(label->text()) > label->caption_box().width())
        return ::testing::AssertionFailure() << "\"" << label->text().toStdString() << "\" does not fit " << name;
    return ::testing::AssertionSuccess();
}

TEST(PatternWindowInProgram, SpotAndSeedCountsAreReadWholeBesideTheSpotTools) {
    // An ASSERT failing inside the loop ends the whole test, so the second screen size is then not
    // checked.
    for (QSize screen : {QSize(1024, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(screen.width());
        PatternRig r(screen);
        FormMain& w = r.window();
        w.set_checked("optBatchExtract", true);
        r.program->driver().cmdStart_click();
        r.click("cmdSeed");
        ASSERT_TRUE(w.is_visible("cmdToggleSpots"));
        EXPECT_TRUE(caption_in_the_open(w, "lblNumberSpots"));
        EXPECT_TRUE(caption_in_the_open(w, "lblNumberSeeds"));
        r.click("cmdToggleSpots");  // "Show": the seed count stays clear of it
        EXPECT_EQ(w.caption("cmdToggleSpots"), "Show");
        EXPECT_TRUE(caption_in_the_open(w, "lblNumberSeeds"));
    }
}

// compare_new_style is swapped after seeding but before the save, so only the comparison the save
// starts is counted.
TEST(PatternWindowInProgram, RealTimeSaveComparesAndOpensTheReview) {
    PatternRig r;
    r.window().set_checked("optInField", true);
    r.program->driver().cmdStart_click();
    r.click("cmdSeed");
    int compared = 0;
    r.program->handovers().compare_new_style = [&] { ++compared; };
    // A ProgramEnded from the save is swallowed so the checks below still run, and ended() then
    // reports whether the program stopped.
    try {
        r.click("cmdSaveExtract");
    } catch (const ProgramEnded&) {
    }
    EXPECT_EQ(compared, 1);
    EXPECT_FALSE(r.ui.ended());
    // The review of the saved cell is on screen; the spot tools are gone.
    FormMain& w = r.window();
    EXPECT_TRUE(w.is_visible("picPendImage"));
    EXPECT_TRUE(w.is_visible("vscAnimList"));
    EXPECT_FALSE(w.is_visible("cmdSeed"));
    EXPECT_FALSE(w.is_visible("picExtract"));
    EXPECT_EQ(r.program->state().match_word, "unmatched");
}

}  // namespace
