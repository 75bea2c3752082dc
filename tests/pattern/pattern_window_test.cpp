/*
 * These tests drive PatternWindow against a recording fake view, the fixture's fake spot stage and
 * the scripted UI port. They cover the immediate save, the order of file syncs and renames, and a
 * save whose rollback fails. They also cover the spot tools: depth, limit, toggle, adding and
 * removing spots with clicks, seeds, dilation and the operator's save. Further tests cover
 * real-time comparisons chosen by letters, waiting for the animal's next picture, and events that
 * arrive while the stage runs. The last ones cover a workspace with no bank, the program's real
 * spot stage with idle flooding, the handover steps, and the colour, radius and grey-rounding
 * helpers.
 */
#include "pattern/window_logic/pattern_window.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include "fake_pattern_view.h"
#include "pattern_window_fakes.h"
#include "pattern_window_fixture.h"
#include "pattern/compnew_file.h"
#include "pattern/pattern_workspace.h"
#include "pattern/seed_triangles.h"
#include "pattern/window_logic/pattern_handovers.h"
#include "pattern/window_logic/pattern_pictures.h"
#include "pattern/window_logic/program_spot_stage.h"
#include "shared/shared_state.h"
#include "support/qt_test_app.h"
#include "support/file_calls/file_call_log.h"
#include "support/scripted_ui_port.h"

namespace tavrin {
namespace {

using testing::EventUiPort;
using testing::FakePatternView;
using testing::FakeRecord;
using testing::FakeSpotStage;
using testing::workspace;

using testing::PatternWindowTest;

TEST_F(PatternWindowTest, WithoutCompnewLettersTheExtractIsSavedAtOnce) {
    // The raw file is written into this folder, so it must exist before the save.
    ASSERT_TRUE(QDir(temp.path()).mkdir("raw"));
    state->settings.cell_type = "dorsal";
    // No letters are set, so the extract is saved and marked "P" without running the spot stage.
    window().show_extract();

    EXPECT_EQ(view.caption("lblExtract"), "extract from FROG_0001HD, 3 of 7");
    // Turned a quarter clockwise: working cell (1, 256) is extract cell (1, 1).
    const Picture& shown = view.pictures["picExtract"];
    // at() takes column then row. Working cell row 1, column 256 is extract cell (1, 1): red 1 %
    // 256 = 1, green 1, blue 7.
    EXPECT_EQ(shown.at(256, 1), (Colour{1, 1, 7}));
    EXPECT_EQ(shown.at(1, 1), (Colour{0, 1, 7}));  // extract cell (256, 1): red 256 % 256
    EXPECT_TRUE(view.is_visible("picProcess"));
    EXPECT_EQ(view.caption("lblPic2"), "detrended");
    EXPECT_EQ(view.caption("lblPic3"), "wavelet decomp");
    EXPECT_TRUE(view.is_visible("picShapes"));
    EXPECT_EQ(view.pictures["picShapes"], grey_picture(state->response_map));

    EXPECT_TRUE(stage->depths.empty());
    EXPECT_FALSE(window().spot_tools_open());
    EXPECT_EQ(record.stored, std::vector<QString>{"P"});
    EXPECT_TRUE(view.is_visible("cmdStart"));
    EXPECT_FALSE(view.is_visible("cmdSaveExtract"));
    EXPECT_TRUE(QFile::exists(temp.path() + "/raw/FROG_0001HD.raw"));
    EXPECT_TRUE(ui.boxes.empty());
}

// The cell becomes pending only once its files are on the disk: a power cut never
// leaves a pending cell whose files are empty.
TEST_F(PatternWindowTest, ThePictureIsPendingOnlyOnceItsFilesAreOnTheDisk) {
    ASSERT_TRUE(QDir(temp.path()).mkdir("raw"));
    state->settings.cell_type = "dorsal";
    // The log records syncs and renames under the temp folder. The store hook adds its own entry
    // to the same log, so the expected order shows the sync, rename and folder sync all happen
    // before "AutoMatch P".
    testing::FileCallLog log(temp.path());
    record.on_store = [&](const QString& code) { log.note("AutoMatch " + code); };
    window().show_extract();
    EXPECT_EQ(log.calls(), (QStringList{"sync raw/FROG_0001HD.raw.part",
                                        "rename raw/FROG_0001HD.raw.part raw/FROG_0001HD.raw", "sync raw/",
                                        "AutoMatch P"}));
}

// A save whose rollback cannot give an old file back tells the operator where that
// old file is kept and which file is new, and the picture does not become pending.
TEST_F(PatternWindowTest, ASaveThatCannotRollBackWhollySaysWhereTheOldFileIs) {
    ASSERT_TRUE(QDir(temp.path()).mkdir("raw"));
    state->settings.cell_type = "dorsal";
    state->algy_letters.pairscan = "A";  // the fingerprint, replaced in place by its writer first
    // The first save succeeds, so the second one has old files to replace and roll back.
    window().show_extract();
    ASSERT_EQ(record.stored, std::vector<QString>{"P"});
    record.stored.clear();
    const QString data = temp.path() + "/", raw = data + "raw/FROG_0001HD.raw", fp = data + "oldlib/FROG_0001HD";
    {
        testing::FileCallLog log(temp.path());
        // Two renames fail: the one that moves the new raw file into place, and the one that would
        // restore the fingerprint's old copy. The rollback therefore cannot finish and
        // show_extract ends the program.
        log.fail_renames_of("raw/FROG_0001HD.raw.part", EIO);
        log.fail_renames_of("oldlib/FROG_0001HD..old", EIO);
        EXPECT_THROW(window().show_extract(), ProgramEnded);
    }
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text.toStdString(),
              ("Cannot put " + raw + " in place: Input/output error. The old file " + fp +
               " could not be put back (Input/output error): it is kept as " + fp + "..old, and " + fp +
               " is the new one. The other files of the cell are as they were before this save.")
                  .toStdString());
    EXPECT_TRUE(QFile::exists(fp + "..old"));
    EXPECT_TRUE(record.stored.empty());
}

TEST_F(PatternWindowTest, ZeroSpotsToShowSavesAtOnceEvenWithLetters) {
    spot_letters();
    // Zero spots to show wins over the spot letter, so the stage never runs.
    state->settings.show_n_spots = 0;
    window().show_extract();
    EXPECT_TRUE(stage->depths.empty());
    EXPECT_EQ(record.stored, std::vector<QString>{"P"});
}

TEST_F(PatternWindowTest, SpotToolsOpenWithTheDefaultDepthAndTheCountedSpotsDrawn) {
    spot_letters();
    // Each pass reruns SetUp, which makes a new stage. starts is checked after the loop on the
    // last pass's stage only.
    for (int start_depth : {50, 10}) {  // the stage runs once also when the bar already holds the default
        SetUp();
        spot_letters();
        // SetUp replaced the state, so the old window, built on the previous state, is dropped
        // before window() builds a new one.
        win.reset();
        window();
        // Before show_extract the tools are not open, so this change neither runs the stage nor
        // keeps the depth apart from the default.
        if (start_depth == 10) window().hscAvgDepth_change(10);  // no tools yet: changes nothing
        window().show_extract();
        EXPECT_EQ(stage->depths, std::vector<int>{10}) << start_depth;
    }
    EXPECT_EQ(stage->starts, 1);
    EXPECT_EQ(view.scrolls["hscAvgDepth"].value, 10);
    // The maximum is all six spots and the value is the four to show.
    EXPECT_EQ(view.scrolls["hscLimitSpots"].max, 6);
    EXPECT_EQ(view.scrolls["hscLimitSpots"].value, 4);
    EXPECT_EQ(window().counted_spots(), 4);
    EXPECT_EQ(view.caption("lblNumberSpots"), "# spots = 4");
    EXPECT_EQ(view.caption("cmdToggleSpots"), "Hide");
    ASSERT_EQ(circles("picExtract"), 4);
    const std::vector<Circle>& c = view.circles["picExtract"];
    EXPECT_EQ(c[0], (Circle{40, 9 * 0 + 40, 4, kRed}));
    EXPECT_EQ(c[1].colour, kBlue);
    // Spot 2 is at row 40, column 150 with type 3.
    EXPECT_EQ(c[1].x, 150);  // x is the column
    EXPECT_EQ(c[2].colour, kCyan);
    // Type 1.5 gets the same cyan as type 2.
    EXPECT_EQ(c[3].colour, kCyan);  // an averaged type 1.5

    for (const char* shown : {"hscLimitSpots", "hscAvgDepth", "lblNumberSpots", "cmdToggleSpots", "cmdSeed"})
        EXPECT_TRUE(view.is_visible(shown)) << shown;
    EXPECT_FALSE(view.is_visible("cmdSaveExtract"));
    EXPECT_FALSE(view.is_visible("lblNumberSeeds"));
    EXPECT_FALSE(view.is_visible("cmdStart"));
    EXPECT_TRUE(record.stored.empty());

    // Stripe stage pictures and captions.
    EXPECT_EQ(view.caption("lblPic2"), "thinned stripes on wavelet decomp");
    EXPECT_EQ(view.caption("lblPic3"), "binary image using 'liquid fill'");
    // The fake stage sets skeleton cell (10, 20). With at() taking column then row, that cell is
    // drawn at (20, 10); fill cell (30, 40) is drawn at (40, 30).
    EXPECT_EQ(view.pictures["picProcess"].at(20, 10), kBlue);
    EXPECT_EQ(view.pictures["picShapes"].at(40, 30), kBlack);
    EXPECT_EQ(view.pictures["picShapes"].at(41, 30), kWhite);
}

TEST_F(PatternWindowTest, DotStageShowsTheResponseAndKeepsTheDetrendCaption) {
    spot_letters();
    state->settings.pattern = "black_dots";
    window().show_extract();
    EXPECT_EQ(view.caption("lblPic2"), "detrended");
    // The fake stage returns no stripe pictures for dots, so the process picture shows the
    // response map and the detrend caption stays.
    EXPECT_EQ(view.pictures["picProcess"], grey_picture(state->response_map));
    EXPECT_EQ(circles("picExtract"), 4);
}

TEST_F(PatternWindowTest, LimitAndToggleRedrawTheCountedSpots) {
    spot_letters();
    window().show_extract();
    window().hscLimitSpots_change(2);
    EXPECT_EQ(circles("picExtract"), 2);
    EXPECT_EQ(view.caption("lblNumberSpots"), "# spots = 2");
    window().cmdToggleSpots_click();
    EXPECT_EQ(view.caption("cmdToggleSpots"), "Show");
    EXPECT_EQ(circles("picExtract"), 0);
    window().cmdToggleSpots_click();
    EXPECT_EQ(view.caption("cmdToggleSpots"), "Hide");
    EXPECT_EQ(circles("picExtract"), 2);
    // 99 is clipped to the bar's maximum, which is all six spots.
    window().hscLimitSpots_change(99);  // clipped to the bar's maximum
    EXPECT_EQ(window().counted_spots(), 6);
}

TEST_F(PatternWindowTest, ClicksOnTheExtractAddAndDeleteSpots) {
    spot_letters();
    window().show_extract();
    struct Case {
        int shift;
        Single type;
    };
    // A plain left click gives type 1, shift gives type 3, and shift with ctrl gives type 1 again.
    // Each new spot goes right after the counted ones, and the bar's maximum follows the grown
    // spot count.
    for (const Case& k : {Case{0, 1}, Case{kShiftKey, 3}, Case{kShiftKey | kCtrlKey, 1}}) {
        const int v = window().counted_spots();
        const int count = state->spot_table.spot_count;
        window().picExtract_mouse_down(kLeftButton, k.shift, 60.5, 70.25);
        ASSERT_EQ(window().counted_spots(), v + 1);
        EXPECT_EQ(state->spot_table.spot_count, count + 1);
        EXPECT_EQ(window().limit_spots_max(), count + 1);
        const Spot& added = state->spot_table[v + 1];
        EXPECT_EQ(added.type, k.type) << k.shift;
        EXPECT_EQ(added.col, 60.5f);
        EXPECT_EQ(added.row, 70.25f);
        EXPECT_EQ(circles("picExtract"), v + 1);
        EXPECT_EQ(view.caption("lblNumberSpots"), QString("# spots = %1").arg(v + 1));
    }
    // Right click: the nearest counted spot goes.
    const int v = window().counted_spots();
    // The nearest counted spot to (41, 39) is spot 1 at (40, 40). The spots after it move up one
    // place.
    window().picExtract_mouse_down(kRightButton, 0, 41, 39);  // spot 1 at row 40, column 40
    EXPECT_EQ(window().counted_spots(), v - 1);
    EXPECT_EQ(state->spot_table[1].row, 40);
    EXPECT_EQ(state->spot_table[1].col, 150);  // spot 2 moved up
    EXPECT_EQ(circles("picExtract"), v - 1);
    // Farther than 100 pixels from every counted spot, and the middle button: nothing.
    const SpotTable before = state->spot_table;
    // The point (255, 1) is farther than 100 pixels from every counted spot, so nothing is
    // deleted.
    window().picExtract_mouse_down(kRightButton, 0, 255, 1);
    window().picExtract_mouse_down(kMiddleButton, 0, 60, 70);
    EXPECT_EQ(window().counted_spots(), v - 1);
    EXPECT_EQ(state->spot_table.spot_count, before.spot_count);
}

TEST_F(PatternWindowTest, SeedsDrawTrianglesAndDilationAndOfferTheSave) {
    spot_letters();
    window().show_extract();
    window().cmdSeed_click();
    EXPECT_EQ(view.caption("txtDist"), "100");  // 4 spots shown: four windows of 192
    const int sets = state->seed_sets.seed_set_count;
    ASSERT_GE(sets, 1);
    EXPECT_EQ(view.caption("lblNumberSeeds"), QString("# sets = %1").arg(sets));
    EXPECT_TRUE(view.is_visible("lblNumberSeeds"));
    EXPECT_TRUE(view.is_visible("cmdSaveExtract"));
    EXPECT_EQ(view.pictures["picProcess"], grey_picture(state->fft_input));
    // Each seed set draws three circles. The first one uses seed_radius(1) = 18 and seed_colour(1)
    // = red.
    ASSERT_EQ(circles("picProcess"), 3 * sets);
    EXPECT_EQ(view.circles["picProcess"][0].radius, 18);
    EXPECT_EQ(view.circles["picProcess"][0].colour, kRed);
    ASSERT_TRUE(window().dilation().has_value());
    // Spot 1 (type 1) at row 40, column 40: a disc on the top image only.
    EXPECT_EQ(view.pictures["picDilate_top"].at(60, 60), kBlack);
    EXPECT_EQ(view.pictures["picDilate_bot"].at(60, 60), kWhite);
    EXPECT_EQ(view.pictures["picDilate_bot"].at(170, 60), kBlack);  // spot 2, type 3
}

TEST_F(PatternWindowTest, ARightClickOnTheProcessedPictureExcludesASpotFromEverySeedSet) {
    spot_letters();
    window().show_extract();
    window().cmdSeed_click();
    // The right click marks spot 1 as excluded and removes index 1 from every set. The check after
    // the second seed run shows the exclusion holds.
    window().picProcess_mouse_down(kRightButton, 0, 40, 40);
    EXPECT_EQ(state->spot_table[1].excluded, kSeedExcluded);
    for (int s = 0; s < state->seed_sets.seed_set_count; ++s)
        for (Integer k : state->seed_sets.sets[size_t(s)]) EXPECT_NE(k, 1);
    window().cmdSeed_click();  // also in later runs
    for (int s = 0; s < state->seed_sets.seed_set_count; ++s)
        for (Integer k : state->seed_sets.sets[size_t(s)]) EXPECT_NE(k, 1);
    // A left click there, or a right click out of reach, places no seeds.
    const int before = view.picture_sets;
    window().picProcess_mouse_down(kLeftButton, 0, 150, 40);
    window().picProcess_mouse_down(kRightButton, 0, 255, 1);
    EXPECT_EQ(view.picture_sets, before);
}

TEST_F(PatternWindowTest, SaveWritesTheCountedSpotsAndClosesTheTools) {
    spot_letters();
    window().show_extract();
    // With the limit at 3, the byte read back at offset 4096 of the saved file is 3.
    window().hscLimitSpots_change(3);
    window().cmdSeed_click();
    window().cmdSaveExtract_click();
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(record.stored, std::vector<QString>{"P"});
    EXPECT_TRUE(view.is_visible("cmdStart"));
    EXPECT_FALSE(view.is_visible("cmdSaveExtract"));
    QFile f(temp.path() + "/compnew/FROG_0001HD");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(Byte(bytes[4096]), 3);  // the spot count follows the block means
    EXPECT_TRUE(calls.isEmpty());     // not real-time: no comparison
    // The saved spots are final.
    window().picExtract_mouse_down(kLeftButton, 0, 10, 10);
    EXPECT_EQ(window().counted_spots(), 3);
}

TEST_F(PatternWindowTest, ARefusedSaveLeavesThePictureWaiting) {
    // A cell name containing ".." is refused. The save shows one message, stores nothing and
    // leaves the tools open for another try.
    record.cell_name = "../escape";
    spot_letters();
    window().show_extract();
    window().cmdSeed_click();
    window().cmdSaveExtract_click();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(record.stored.empty());
    EXPECT_TRUE(view.is_visible("cmdSaveExtract"));  // the tools stay for another try
    EXPECT_FALSE(view.is_visible("cmdStart"));

    // Saved at once and refused: Start moves on, the picture keeps its "E".
    state->algy_letters = {};
    // Once the letters are cleared, show_extract saves at once. That save is refused too, so
    // nothing is stored, but Start is shown again.
    window().show_extract();
    EXPECT_TRUE(record.stored.empty());
    EXPECT_TRUE(view.is_visible("cmdStart"));
}

TEST_F(PatternWindowTest, RealTimeSaveComparesByLetterThenReviewsTheCell) {
    real_time = true;
    // Only two letters are set, so only the matching comparisons run between "begin" and "PtoV",
    // and then the review opens the cell and runs vcheck.
    state->algy_letters = {"A", "", "", "L", ""};
    window().show_extract();
    EXPECT_EQ(calls, (QStringList{"begin", "old", "legcode", "PtoV", "end", "item pCell=FROG_0001HD", "vcheck"}));
    EXPECT_EQ(state->match_word, "unmatched");
    for (const char* hidden : {"picExtract", "picProcess", "hscAvgDepth", "cmdSeed", "cmdStart", "chkCrop"})
        EXPECT_FALSE(view.is_visible(hidden)) << hidden;
    for (const char* shown : {"lblProgress", "ProgressBar1", "picPendImage", "cmdMatch", "vscAnimList"})
        EXPECT_TRUE(view.is_visible(shown)) << shown;
    EXPECT_EQ(record.stored, std::vector<QString>{"P"});
}

TEST_F(PatternWindowTest, RealTimeNewStyleRunsAfterTheOperatorsSave) {
    real_time = true;
    // This letter opens the spot tools, so no comparison runs until the operator saves.
    state->algy_letters.compnew_corr = "C";
    window().show_extract();
    EXPECT_TRUE(calls.isEmpty());  // the spot tools are open: nothing is compared yet
    window().cmdSeed_click();
    window().cmdSaveExtract_click();
    EXPECT_EQ(calls, (QStringList{"begin", "new", "PtoV", "end", "item pCell=FROG_0001HD", "vcheck"}));
    EXPECT_FALSE(view.is_visible("hscLimitSpots"));
    EXPECT_FALSE(view.is_visible("cmdSeed"));
}

TEST_F(PatternWindowTest, CombineWaitsForTheAnimalsNextPictureBeforeTheReview) {
    real_time = true;
    combine = true;
    state->algy_letters = {"", "", "", "", ""};
    // The next picture belongs to the same animal, so the review waits and only the compare run
    // happens.
    record.next = "A1";
    window().show_extract();
    EXPECT_EQ(calls, (QStringList{"begin", "PtoV", "end"}));
    EXPECT_TRUE(view.is_visible("cmdStart"));
    EXPECT_FALSE(view.is_visible("cmdMatch"));

    calls.clear();
    // The next picture belongs to another animal, or there is none, so the review opens by animal
    // id.
    record.next = "B2";
    window().show_extract();
    EXPECT_EQ(calls, (QStringList{"begin", "PtoV", "end", "item pID=A1", "vcheck"}));
    calls.clear();
    record.next.reset();  // the last picture of the list
    window().show_extract();
    EXPECT_EQ(calls, (QStringList{"begin", "PtoV", "end", "item pID=A1", "vcheck"}));
}

TEST_F(PatternWindowTest, AMissingComparisonIsReportedAndEndsTheProgram) {
    real_time = true;
    state->algy_letters.legcode = "L";
    // A missing step yields one message naming the comparison and ends the program. The cell was
    // saved before the run started, so it is already pending.
    links.real_time_steps.compare_legcodes = nullptr;
    EXPECT_THROW(window().show_extract(), ProgramEnded);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.contains("leg-code comparison"));
    EXPECT_EQ(calls, (QStringList{"begin"}));  // nothing after it ran
    EXPECT_EQ(record.stored, std::vector<QString>{"P"});  // the saved cell is pending
}

TEST_F(PatternWindowTest, EventsDuringTheSpotStageWaitTillItEnds) {
    spot_letters();
    window().show_extract();
    // While the stage runs: a new depth, a click on the extract, a seed press, a save.
    ui.on_pump = [this] {
        window().hscAvgDepth_change(30);
        window().hscAvgDepth_change(40);
        window().picExtract_mouse_down(kLeftButton, 0, 10, 10);
        window().cmdSeed_click();
        window().cmdSaveExtract_click();
    };
    window().hscAvgDepth_change(20);
    EXPECT_FALSE(stage->nested);
    // No run nests inside another. Depth 30 is superseded by 40, which runs after 20 ends. The
    // click, seed press and save leave no trace: the spot count stays 6, there are no seed sets
    // and nothing is stored.
    EXPECT_EQ(stage->depths, (std::vector<int>{10, 20, 40}));  // the latest depth runs after
    EXPECT_EQ(window().avg_depth(), 40);
    EXPECT_EQ(view.scrolls["hscAvgDepth"].value, 40);
    EXPECT_EQ(state->spot_table.spot_count, 6);
    EXPECT_EQ(state->seed_sets.seed_set_count, 0);
    EXPECT_TRUE(record.stored.empty());
}

TEST_F(PatternWindowTest, WithoutAFilterBankThePictureStaysWaiting) {
    spot_letters();
    // An empty workspace has no filter bank. The window reports that the picture cannot be
    // analysed, leaves it waiting and never runs the stage.
    PatternWorkspace empty;
    PatternWindow w(*state, empty, ui, view, links);
    w.show_extract();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.contains("cannot be analysed"));
    EXPECT_TRUE(view.is_visible("cmdStart"));
    EXPECT_TRUE(record.stored.empty());
    EXPECT_TRUE(stage->depths.empty());
}

TEST_F(PatternWindowTest, IdleTimeFloodsTheBasinsThatLaterDepthsNeed) {
    tavrin::testing::qt_test_app();
    spot_letters();
    // This test uses the program's real stage in place of the fake.
    auto stage = std::make_shared<ProgramSpotStage>();
    links.spot_stage = stage;
    state->settings.show_n_spots = 20;
    state->settings.pattern = "black_stripe";
    for (int r = 1; r <= kGridSize; ++r)
        for (int c = 1; c <= kGridSize; ++c)
            state->extract.values(r, c) = 128 + 100 * std::sin(c * 0.25 + std::sin(r * 0.05));
    window().show_extract();
    ASSERT_GT(stage->basins_left_to_flood(), 0);
    // Basins are flooded in idle time, so events are processed until none are left, up to 10000
    // rounds.
    for (int i = 0; i < 10000 && stage->basins_left_to_flood() > 0; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(stage->basins_left_to_flood(), 0);
    const int before = state->spot_table.spot_count;
    // At the same depth the stage replays the flooded basins and must find the same number of
    // spots.
    window().hscAvgDepth_change(10);  // the same depth replays the flooded basins
    EXPECT_EQ(state->spot_table.spot_count, before);
}

TEST_F(PatternWindowTest, TheProgramsSpotStageFindsStripeAndDotSpots) {
    spot_letters();
    links.spot_stage = std::make_shared<ProgramSpotStage>();
    state->settings.show_n_spots = 20;
    for (int r = 1; r <= kGridSize; ++r)
        for (int c = 1; c <= kGridSize; ++c)
            state->extract.values(r, c) = 128 + 100 * std::sin(c * 0.25 + std::sin(r * 0.05));
    for (const char* pattern : {"black_stripe", "white_dots"}) {
        win.reset();
        // Each pattern gets a fresh fake view and window, and the caption is reset so the rewrite
        // to "Hide" is checked again.
        view = FakePatternView{};
        view.captions["cmdToggleSpots"] = "Hide spots";
        state->settings.pattern = pattern;
        window().show_extract();
        const int count = state->spot_table.spot_count;
        EXPECT_GT(count, 0) << pattern;
        EXPECT_EQ(window().counted_spots(), std::min(count, 20)) << pattern;
        EXPECT_EQ(circles("picExtract"), window().counted_spots()) << pattern;
        EXPECT_EQ(view.caption("cmdToggleSpots"), "Hide");
    }
    // Dots are all of type 2.
    for (const Circle& c : view.circles["picExtract"]) EXPECT_EQ(c.colour, kCyan);

    state->settings.pattern = "black_stripe";
    win.reset();
    window().show_extract();
    EXPECT_EQ(view.caption("lblPic3"), "binary image using 'liquid fill'");
    const Picture& fill = view.pictures["picShapes"];
    int black = 0;
    // Picture coordinates start at 1 in both directions.
    for (int y = 1; y <= fill.height(); ++y)
        for (int x = 1; x <= fill.width(); ++x) black += fill.at(x, y) == kBlack;
    EXPECT_GT(black, 1000);  // the filled stripes
    window().hscAvgDepth_change(60);
    EXPECT_EQ(window().avg_depth(), 60);
    EXPECT_GT(state->spot_table.spot_count, 0);
}

TEST(RealTimeHandovers, StepsReadTheirSlotsWhenTheyRun) {
    testing::ScriptedUiPort ui;
    ModeHandovers h;
    QStringList calls;
    // The steps read the handover slots each time they run, not when they are made.
    const RealTimeSteps steps = real_time_steps(h, ui, [&](const QString& p, const QString& v) { calls << p + v; });
    // An empty optional slot is skipped. An empty required slot shows a message naming the step
    // and ends the program.
    steps.begin_compare_run();  // empty and optional: skipped
    h.compare_legcodes = [&] { calls << "legcode"; };  // filled after the steps were made
    steps.compare_legcodes();
    steps.open_vcheck_item("pCell", "X_HD");
    EXPECT_EQ(calls, (QStringList{"legcode", "pCellX_HD"}));
    EXPECT_THROW(steps.vcheck(), ProgramEnded);  // empty and required
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.contains("vcheck"));
}

TEST(PatternPictures, ColoursRadiiAndGreyRounding) {
    EXPECT_EQ(spot_colour(1), kRed);
    EXPECT_EQ(spot_colour(3), kBlue);
    EXPECT_EQ(spot_colour(2), kCyan);
    EXPECT_EQ(spot_colour(2.5f), kCyan);
    // Seeds 1 to 9 take radii from 18 down to 2 in steps of 2, and the colour table starts again
    // at red for seed 9.
    const int radii[] = {18, 16, 14, 12, 10, 8, 6, 4, 2};
    const Colour colours[] = {kRed, kGreen, kBlue, kYellow, kCyan, kMagenta, kBlack, kWhite, kRed};
    for (int s = 1; s <= 9; ++s) {
        EXPECT_EQ(seed_radius(s), radii[s - 1]);
        EXPECT_EQ(seed_colour(s), colours[s - 1]);
    }
    // The grid has one row and four columns, so p.at(x, 1) reads column x.
    Grid<double> g(1, 4);
    g(1, 1) = 2.5;
    g(1, 2) = 3.5;
    g(1, 3) = -7;
    g(1, 4) = 300;
    const Picture p = grey_picture(g);
    // Halves round to even (2.5 to 2, 3.5 to 4), and values are clamped to 0..255 (-7 to 0, 300 to
    // 255).
    EXPECT_EQ(p.at(1, 1), (Colour{2, 2, 2}));  // halves to even
    EXPECT_EQ(p.at(2, 1), (Colour{4, 4, 4}));
    EXPECT_EQ(p.at(3, 1), (Colour{0, 0, 0}));
    EXPECT_EQ(p.at(4, 1), (Colour{255, 255, 255}));
}

}  // namespace
}  // namespace tavrin
