/*
 * Drives ReviewController against a fixture database and a fake view, without Qt widgets. Each
 * test seeds temp rows of scored pairs, opens the work list, steps with vcheck and presses the
 * controller's button handlers in user order, then reads fake-view captions, visibility and scroll
 * values, the shared state's merges and database tables. The end hook applies recorded merges when
 * the program ends, so tests can check the database both before and after the merges. Most tests
 * need open_work_list before vcheck, and Match before Continue can confirm.
 */
#include "review/review_controller.h"
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include "fake_review_view.h"
#include "review/apply_id_merges.h"
#include "review_test_files.h"
#include "support/fixture_db.h"
#include "support/scripted_ui_port.h"

namespace tavrin {
namespace {

using testing::FakeReviewView;
using testing::FixtureDb;
using testing::ScriptedUiPort;

// A fixed clock, so the logged date_time can be compared exactly.
const QDateTime kNow(QDate(2024, 5, 6), QTime(7, 8, 9));

// The standard fixture: pending animal Ab01 (photos P001, P002; cell IMG001_FL waits
// for review), library animal 7B (photo P003, cells IMG003_HD and IMG003_FL).
class ReviewFlow : public ::testing::Test {
protected:
    // Writes the three photo files and sets up the view as a step press leaves it: Continue and
    // Skip hidden, standardised scores on.
    ReviewFlow() {
        state.folders.data_folder = fx.folder();
        state.folders.newpics_folder = fx.folder() + "newpic/";
        for (const char* p : {"P001", "P002", "P003"}) testing::write_photo(state.folders.newpics_folder, p);
        // Ending the program through the UI port applies the recorded ID merges, as the real
        // program does on exit.
        ui.set_end_hook([this] { apply_id_merges(fx.db(), queries); });
        view.visible["cmdContinue"] = false;
        view.visible["cmdSkip"] = false;
        view.checked.insert("chkStan");
        state.match_word = "unmatched";  // as every step press leaves it
    }

    // combine picks combined review (best pair over all aspects and algorithms) instead of one
    // letter at a time.
    void prepare(bool combine) { queries.prepare_queries({false, combine, true}); }
    void add_temp(const QString& img_p, const QString& img_f, const QString& pname, const QString& fname, double score) {
        // Single keeps the score at single precision, so logged scores compare exactly with float
        // values.
        fx.add_temp(img_p, img_f, pname, fname, Single(score));
    }
    int count(const QString& table) { return fx.scalar("SELECT count(*) FROM " + table).toInt(); }
    QStringList encounter_ids() {
        QStringList out;
        for (const QVariantList& r : fx.rows("SELECT ID FROM encounter ORDER BY encounter_no")) out << r[0].toString();
        return out;
    }
    // Ending must both throw ProgramEnded and reach the UI port's end exactly once.
    void expect_program_ends(const std::function<void()>& step) {
        EXPECT_THROW(step(), ProgramEnded);
        EXPECT_EQ(ui.ends, 1);
    }

    // Members are built in declaration order: queries and review take fx's database and the
    // members above them by reference, so this order must stay.
    FixtureDb fx;
    ProjectQueries queries{fx.db()};
    SharedState state;
    ScriptedUiPort ui;
    FakeReviewView view;
    ReviewController review{{state, fx.db(), queries, ui, view, [] { return kNow; }}};
};

TEST_F(ReviewFlow, PerExtractReviewsEachLetterOfACellThenAsksForTheDecision) {
    prepare(false);
    add_temp("IMG001", "IMG003", "IMG001_FL.s", "IMG003_FL", 3.2);
    add_temp("IMG001", "IMG003", "IMG001_FL.c", "IMG003_FL", 0.5);
    review.open_work_list();
    // One work-list row per algorithm letter of the cell, including p and k, which have no pairs.
    ASSERT_EQ(review.review().work_list.size(), 4u);  // letters s, p, k, c

    review.vcheck();
    const ReviewState& r = review.review();
    EXPECT_EQ(r.pending_animal_id, "Ab01");
    EXPECT_EQ(view.caption("lblWhichExtract"), "Comparing aspect Flank with algorithm s");
    // Pending pictures in cell order descending; the item's own cell is the fourth.
    EXPECT_EQ(view.scroll_max("vscPendList"), 4);
    EXPECT_EQ(view.scroll_value("vscPendList"), 4);
    EXPECT_EQ(view.caption("lblPendImage"), " showing: IMG001_FL of animal Ab01 on 2004-06-01 10:00:00 first");
    EXPECT_TRUE(view.shows_picture("picPendImage"));
    // The candidate: the library picture of the item's aspect and side, the squeezed score.
    EXPECT_EQ(view.caption("lblLibImage"), " showing: IMG003_FL of animal 7B on 2001-03-15 12:00:00 library");
    // Standardised scores above 1 are squeezed: 3.2 shows as 3.3/4.3 ≈ 0.7674, while 0.5 shows as
    // 0.5000.
    EXPECT_EQ(view.caption("lblProgress"), "rank 1, best score with animal 7B is 0.7674");
    EXPECT_NEAR(view.progress, 0.7674, 1e-4);
    EXPECT_EQ(view.caption("cmdMoreLibPics"), "more pics?");
    EXPECT_FALSE(view.is_visible("cmdStart"));
    EXPECT_TRUE(view.is_visible("cmdSetupChoice"));

    // "Next extract": letters p and k have no candidates and pass by themselves.
    review.cmdSetupChoice_click();
    EXPECT_EQ(r.current_row, 3u);
    EXPECT_EQ(view.caption("lblWhichExtract"), "Comparing aspect Flank with algorithm c");
    EXPECT_EQ(view.caption("lblProgress"), "rank 1, best score with animal 7B is 0.5000");
    EXPECT_FALSE(view.is_visible("cmdContinue"));

    // Past the last letter the decision is asked and the cell's temp rows are cleared.
    review.cmdSetupChoice_click();
    EXPECT_EQ(view.caption("cmdContinue"), "add this unmatched photo to library");
    EXPECT_EQ(view.caption("cmdSkip"), "don't add");
    EXPECT_TRUE(view.is_visible("cmdContinue"));
    EXPECT_FALSE(view.is_visible("cmdSetupChoice"));
    EXPECT_EQ(view.caption("lblWhichExtract"), "");
    EXPECT_EQ(count("temp"), 0);

    // "don't add" sets the cell's AutoMatch to "R" and returns to the Start state.
    review.cmdSkip_click();
    EXPECT_EQ(fx.automatch("IMG001_FL"), "R");
    EXPECT_TRUE(view.is_visible("cmdStart"));
    EXPECT_FALSE(view.is_enabled("vscAnimList"));
    EXPECT_TRUE(ui.boxes.empty());

    // Nothing is left waiting: the next step ends the program without a message.
    expect_program_ends([&] { review.vcheck(); });
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ReviewFlow, ConfirmedMatchesAreLoggedRecordedAndAppliedWhenTheReviewMovesOn) {
    // Only algorithm s, so both candidates rank within one letter: 7B first (3.2), Cd02 second
    // (0.6).
    fx.exec("DELETE FROM algy WHERE letter <> 's'");
    fx.add_cell("IMG004_FL", "IMG004", "Cd02", "Flank", "L", "L");
    testing::write_photo(state.folders.newpics_folder, "P_IMG004");
    prepare(false);
    add_temp("IMG001", "IMG003", "IMG001_FL.s", "IMG003_FL", 3.2);
    add_temp("IMG001", "IMG004", "IMG001_FL.s", "IMG004_FL", 0.6);
    review.open_work_list();
    review.vcheck();

    // Match only changes captions and match_word; nothing is written until Continue confirms.
    review.cmdMatch_click();
    EXPECT_EQ(view.caption("cmdContinue"), "confirm match of this animal to this animal ->");
    EXPECT_EQ(view.caption("cmdSkip"), "don't match");
    EXPECT_TRUE(view.is_visible("cmdSkip"));
    EXPECT_FALSE(view.is_visible("cmdStart"));
    EXPECT_EQ(state.match_word, "matched");

    review.cmdContinue_click();  // 7B begins with a digit: the pending ID survives
    ASSERT_EQ(state.merge_count, 1);
    EXPECT_EQ(state.id_merges[0].old_id, "7B");
    EXPECT_EQ(state.id_merges[0].surviving_id, "Ab01");
    // The log keeps the squeezed score at single precision, the rank, the standardised flag on and
    // the combined flag off, plus the fixed clock's time.
    const auto log = fx.rows("SELECT pendingID, libraryID, score, rank, standardised, combined, date_time FROM scorelog");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0][0].toString(), "Ab01");
    EXPECT_EQ(log[0][1].toString(), "7B");
    EXPECT_EQ(log[0][2].toDouble(), double(Single(3.3 / 4.3)));
    EXPECT_EQ(log[0][3].toInt(), 1);
    EXPECT_EQ(log[0][4].toInt(), 1);
    EXPECT_EQ(log[0][5].toInt(), 0);
    EXPECT_EQ(log[0][6].toString(), "2024-05-06T07:08:09");
    // After confirming, the review moves on to the next rank.
    EXPECT_EQ(view.caption("lblProgress"), "rank 2, best score with animal Cd02 is 0.6000");

    // Cd02 was photographed first (2003 against 2004): the item takes its ID; at the
    // last rank the candidate stays on show.
    review.cmdMatch_click();
    review.cmdContinue_click();
    ASSERT_EQ(state.merge_count, 2);
    EXPECT_EQ(state.id_merges[1].old_id, "Ab01");
    EXPECT_EQ(state.id_merges[1].surviving_id, "Cd02");
    // The item now carries Cd02 as its ID, so Cd02's rank is later marked as already matched.
    EXPECT_EQ(review.review().pending_animal_id, "Cd02");
    // At the last rank the scroll bar stays at 2; setting it and firing the change shows the red
    // "already matched" caption.
    EXPECT_EQ(view.scroll_value("vscAnimList"), 2);
    view.set_scroll_value("vscAnimList", 2);
    review.vscAnimList_change();
    EXPECT_EQ(view.caption("lblProgress"), "already matched, check next library animal");
    EXPECT_EQ(view.colours["lblProgress"], QColor(255, 0, 0));

    review.cmdSetupChoice_click();
    EXPECT_EQ(view.caption("cmdContinue"), "add this matched photo to library");
    review.cmdContinue_click();
    EXPECT_EQ(fx.automatch("IMG001_FL"), "L");
    EXPECT_EQ(state.match_word, "unmatched");
    // Encounters keep their IDs until the merges are applied.
    EXPECT_EQ(encounter_ids(), QStringList({"Ab01", "7B", "Cd02"}));  // not applied yet

    expect_program_ends([&] { review.vcheck(); });
    // Applying in order renames 7B to Ab01 and then Ab01 to Cd02, so all three encounters end as
    // Cd02.
    EXPECT_EQ(encounter_ids(), QStringList({"Cd02", "Cd02", "Cd02"}));
}

TEST_F(ReviewFlow, MatchThenDontMatchLeavesNoTrace) {
    prepare(false);
    add_temp("IMG001", "IMG003", "IMG001_FL.s", "IMG003_FL", 0.8);
    review.open_work_list();
    review.vcheck();
    review.cmdMatch_click();
    review.cmdSkip_click();
    // Skip after Match withdraws the request: no log, no merge, and the cell keeps its "V".
    EXPECT_EQ(count("scorelog"), 0);
    EXPECT_EQ(state.merge_count, 0);
    EXPECT_EQ(state.match_word, "unmatched");
    EXPECT_FALSE(review.review().match_requested);
    EXPECT_FALSE(view.is_visible("cmdSkip"));
    EXPECT_EQ(fx.automatch("IMG001_FL"), "V");
}

// "Match" (and confirming, where it is offered) logs and merges only a candidate of
// the item under review, once; whatever the state, a button leads on.
TEST_F(ReviewFlow, MatchActsOnlyOnACandidateShownForTheItemUnderReview) {
    fx.exec("DELETE FROM algy WHERE letter <> 's'");
    // A candidate with no photo file, used to reach the "no photos" state.
    fx.add_cell("IMG005_FL", "IMG005", "Ee05", "Flank", "L", "V");  // its photo file does not exist
    prepare(false);
    struct Case {
        const char* name;
        std::function<void(ReviewController&)> reach;
    };
    // Each case moves a fresh controller into a different state before Match is pressed.
    const std::vector<Case> cases = {
        {"deciding", [](ReviewController& c) { c.cmdSetupChoice_click(); }},
        {"waiting",
         [](ReviewController& c) {
             c.cmdSetupChoice_click();
             c.cmdSkip_click();  // don't add
         }},
        {"no photos",
         [](ReviewController& c) {
             c.cmdSetupChoice_click();
             c.cmdSkip_click();
             c.vcheck();  // IMG005_FL: no photo file
         }},
        {"last rank, already confirmed",
         [](ReviewController& c) {
             c.cmdMatch_click();
             c.cmdContinue_click();
         }},
    };
    for (const Case& k : cases) {
        // Resets cells, temp and view for each case so the cases do not leak into one another; the
        // shared state and database persist.
        fx.exec("UPDATE cells SET AutoMatch = 'V' WHERE cell IN ('IMG001_FL', 'IMG005_FL')");
        fx.exec("DELETE FROM temp");
        add_temp("IMG001", "IMG003", "IMG001_FL.s", "IMG003_FL", 0.8);
        view.visible.clear();
        view.visible["cmdContinue"] = false;
        view.visible["cmdSkip"] = false;
        ReviewController c{{state, fx.db(), queries, ui, view, [] { return kNow; }}};
        c.open_work_list();
        c.vcheck();
        k.reach(c);
        const int logged = count("scorelog"), recorded = count("recorded_merges");

        // Confirms only where the caption offers it, so a Continue meaning "add" is never pressed
        // here.
        c.cmdMatch_click();
        if (view.is_visible("cmdContinue") && view.caption("cmdContinue").startsWith("confirm match"))
            c.cmdContinue_click();
        EXPECT_EQ(count("scorelog"), logged) << k.name;
        EXPECT_EQ(count("recorded_merges"), recorded) << k.name;
        // In every state some button must lead on: Start, next extract, or a Continue/Skip pair.
        const bool way_on = view.is_visible("cmdStart") || view.is_visible("cmdSetupChoice") ||
                            (view.is_visible("cmdContinue") && view.is_visible("cmdSkip"));
        EXPECT_TRUE(way_on) << k.name;
    }
    // None of the cases may end the program.
    EXPECT_FALSE(ui.ended());
}

TEST_F(ReviewFlow, ACandidateWithoutPicturesIsNamedAndLoggedWithItsOwnScore) {
    fx.exec("DELETE FROM algy WHERE letter <> 's'");
    fx.add_cell("IMG004_FL", "IMG004", "Cd02", "Flank", "L", "L");  // its photo file does not exist
    prepare(false);
    add_temp("IMG001", "IMG004", "IMG001_FL.s", "IMG004_FL", 0.9);
    // Cd02 ranks first with 0.9 but has no photos, so it is named without pictures and the
    // progress bar reads 0.
    add_temp("IMG001", "IMG003", "IMG001_FL.s", "IMG003_FL", 0.5);
    review.open_work_list();
    review.vcheck();
    EXPECT_EQ(view.caption("lblProgress"), "rank 1, Cd02 no current images");
    EXPECT_EQ(view.caption("lblLibImage"), "");
    EXPECT_FALSE(view.shows_picture("picLibImage(0)"));
    EXPECT_EQ(view.progress, 0);

    // Scrolling to 7B (0.5) and back checks that the logged score is Cd02's own 0.9, not a
    // leftover shown score.
    view.set_scroll_value("vscAnimList", 2);
    review.vscAnimList_change();
    view.set_scroll_value("vscAnimList", 1);
    review.vscAnimList_change();
    review.cmdMatch_click();
    review.cmdContinue_click();
    EXPECT_EQ(fx.scalar("SELECT score FROM scorelog").toDouble(), double(0.9f));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ReviewFlow, AnItemWithoutPhotoFilesStaysUndecidedAndComesBack) {
    prepare(false);
    QFile::remove(state.folders.newpics_folder + "P001.jpg");
    QFile::remove(state.folders.newpics_folder + "P002.jpg");
    review.open_work_list();
    review.vcheck();
    // Without its photos the item cannot be reviewed: a message box appears and Start comes back.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "no existing images of ID Ab01, prior pending-pending match?");
    EXPECT_TRUE(view.is_visible("cmdStart"));
    EXPECT_FALSE(view.is_visible("cmdSetupChoice"));
    EXPECT_FALSE(view.is_visible("cmdMoreLibPics"));
    // A second vcheck finds the same item again at row 0 and repeats the message.
    review.vcheck();
    EXPECT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(review.review().current_row, 0u);
}

TEST_F(ReviewFlow, AnItemWithoutCandidatesShowsItselfAndNoLeftoverCandidate) {
    for (bool combine : {false, true}) {
        SCOPED_TRACE(combine);
        fx.exec("DELETE FROM temp");
        prepare(combine);
        // The only pair of the pending cell names a picture no longer in the project.
        add_temp("IMG001", "IMG099", "IMG001_FL.s", "IMG099_FL", 0.9);
        // Stale captions from an earlier item must be replaced, not left showing.
        view.captions["lblLibImage"] = " showing: IMG009_FL of animal Zz on an earlier item";
        view.captions["lblPendImage"] = " showing: IMG008_FL of animal Yy on an earlier item";
        review.open_work_list();
        review.vcheck();
        EXPECT_EQ(view.caption("lblProgress"), "no potential matches to this extract");
        EXPECT_EQ(view.caption("lblLibImage"), "");
        EXPECT_TRUE(view.caption("lblPendImage").contains("of animal Ab01")) << view.caption("lblPendImage").toStdString();
    }
}

TEST_F(ReviewFlow, CombineReviewsTheAnimalWithItsBestPair) {
    prepare(true);
    add_temp("IMG001", "IMG003", "IMG001_FL.s", "IMG003_FL", 0.9);
    // The 0.9 pair is the best across aspects and algorithms, so it decides the pictures shown.
    add_temp("IMG002", "IMG003", "IMG002_HD.c", "IMG003_HD", 0.4);
    review.open_work_list();
    review.vcheck();
    EXPECT_EQ(view.caption("lblWhichExtract"), "Comparing standardised scores from all aspects/algorithms");
    EXPECT_EQ(review.review().best_pair.pname, "IMG001_FL.s");
    EXPECT_EQ(view.caption("lblLibImage"), " showing: IMG003_FL of animal 7B on 2001-03-15 12:00:00 library");
    EXPECT_EQ(view.caption("lblPendImage"), " showing: IMG001_FL of animal Ab01 on 2004-06-01 10:00:00 first");
    EXPECT_EQ(view.caption("lblProgress"), "rank 1, best score with animal 7B is 0.9000");

    review.cmdSetupChoice_click();
    EXPECT_EQ(count("temp"), 0);
    EXPECT_TRUE(view.is_visible("cmdContinue"));
    review.cmdContinue_click();
    // Adding marks the best pair's cell "L" and IMG002_FL "P".
    EXPECT_EQ(fx.automatch("IMG001_FL"), "L");
    EXPECT_EQ(fx.automatch("IMG002_FL"), "P");
}

TEST_F(ReviewFlow, FaultsShowTheProcedureAndEndTheProgramWithTheMergesSaved) {
    prepare(false);
    add_temp("IMG001", "IMG003", "IMG001_FL.s", "IMG003_FL", 0.8);
    review.open_work_list();
    review.vcheck();
    // A merge recorded before the fault must still be applied when the program ends.
    queries.record_merge({"7B", "Zx9"});  // confirmed earlier in the run
    // Without temp the next-extract handler fails; the message names the handler, and the program
    // ends with the merges applied.
    fx.exec("DROP TABLE temp");
    expect_program_ends([&] { review.cmdSetupChoice_click(); });
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.startsWith("Error in cmdSetupChoice: <"));
    EXPECT_TRUE(ui.boxes[0].text.endsWith(">, any matches will be saved"));
    // Ab01 is untouched, and the 7B encounter is renamed to Zx9.
    EXPECT_EQ(encounter_ids(), QStringList({"Ab01", "Zx9"}));
}

TEST_F(ReviewFlow, The101stMatchIsRefusedBeforeAnythingIsWritten) {
    prepare(false);
    add_temp("IMG001", "IMG003", "IMG001_FL.s", "IMG003_FL", 0.8);
    review.open_work_list();
    review.vcheck();
    // Fills every merge slot, each also recorded in the database.
    for (int k = 0; k < SharedState::kMaxMerges; ++k) {
        state.id_merges[size_t(k)] = {"7B", "Lib" + QString::number(k)};
        queries.record_merge(state.id_merges[size_t(k)]);
    }
    state.merge_count = SharedState::kMaxMerges;
    review.cmdMatch_click();
    expect_program_ends([&] { review.cmdContinue_click(); });
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The refusal comes before the score is logged or the merge count changes.
    EXPECT_TRUE(ui.boxes[0].text.startsWith("Error in ConfirmMatch: <at most 100 matches"));
    EXPECT_EQ(count("scorelog"), 0);
    EXPECT_EQ(state.merge_count, SharedState::kMaxMerges);
    // All recorded merges have old ID 7B; the first renames it to Lib0, and the rest then find no
    // 7B.
    EXPECT_EQ(encounter_ids(), QStringList({"Ab01", "Lib0"}));
}

}  // namespace
}  // namespace tavrin
