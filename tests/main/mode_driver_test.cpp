/*
 * Tests the Start-button driver through a rig of fakes: FakeDb answers queries from fields the
 * test fills, the handovers only record their names, and the press steps count their calls and
 * return whatever error the test set. Each test ticks a run mode, presses Start through press(),
 * and then reads back the recorded calls, captions, visibility, message boxes and the automatch
 * codes written into the picture rows. A press that ends the program throws ProgramEnded, which
 * press() turns into false. The scripted UI's end hook runs the merge handover, so merges_applied
 * shows how many times the program ended.
 */
#include <gtest/gtest.h>
#include <map>
#include "main/driver/mode_driver.h"
#include "support/fake_main_controls.h"
#include "support/scripted_ui_port.h"

using namespace tavrin;
using tavrin::testing::FakeMainControls;
using tavrin::testing::ScriptedUiPort;

namespace {

// One picture row as FakeRecords serves it. automatch starts as "E", so a test can tell a stored
// code from a row the driver left alone.
struct Picture {
    QString cell;
    QString aspect;
    QString automatch = "E";
};

// A cursor over a test's picture vector, held by pointer and not copied, so codes written through
// store_automatch land in the test's own rows. cell() and aspect() use at(), so reading past the
// end throws instead of reading beyond the vector; current() gives null and next_id() gives
// nothing.
class FakeRecords : public ImageRecords {
public:
    explicit FakeRecords(std::vector<Picture>* rows) : rows_(rows) {}
    int count() const override { return int(rows_->size()); }
    QStringList cells() const override {
        QStringList out;
        for (const Picture& p : *rows_) out.push_back(p.cell);
        return out;
    }
    void move_next() override { ++pos_; }
    // The size is compared on each call, so the cursor follows the vector as it stands at that
    // moment.
    bool at_end() const override { return pos_ >= rows_->size(); }
    QString cell() const override { return rows_->at(pos_).cell; }
    QString aspect() const override { return rows_->at(pos_).aspect; }
    ImageRecord* current() override { return nullptr; }
    void store_automatch(const QString& code) override { rows_->at(pos_).automatch = code; }
    std::optional<QString> next_id() const override { return std::nullopt; }

private:
    std::vector<Picture>* rows_;
    size_t pos_ = 0;
};

// Database fake whose answers are public fields set before a press. prepares and
// last_pending_from_compids record what prepare_queries was asked. compids starts as {"stale"} so
// a test can see whether replace_compids ran.
class FakeDb : public DriverDatabase {
public:
    int prepares = 0;
    bool last_pending_from_compids = false;
    int vcheck_count = 0;
    QStringList pending;
    QStringList compids = {"stale"};
    std::vector<CellLookupEntry> cells;
    std::map<QString, QString> algy;
    std::vector<Picture> pictures;

    // Only the first flag is recorded; the other two are ignored.
    void prepare_queries(bool pending_from_compids, bool, bool) override {
        ++prepares;
        last_pending_from_compids = pending_from_compids;
    }
    int vcheck_list_count() override { return vcheck_count; }
    QStringList pending_ids() override { return pending; }
    void replace_compids(const QStringList& ids) override { compids = ids; }
    std::vector<CellLookupEntry> cells_by_no() override { return cells; }
    // A type missing from algy gives nullopt, but a type mapped to "" is found and returns the
    // empty string. The third batch-compare case maps pairscan to "" and expects no old-style run,
    // so an empty letter counts as disabled.
    std::optional<QString> algy_letter(const QString& type) override {
        auto it = algy.find(type);
        if (it == algy.end()) return std::nullopt;
        return it->second;
    }
    // Each call makes a new FakeRecords over pictures, with its cursor at the first row.
    std::unique_ptr<ImageRecords> images_to_extract() override { return std::make_unique<FakeRecords>(&pictures); }
};

// Everything a ModeDriver is built from, owned together so the driver's references stay valid for
// the rig's life. Tests keep it in a unique_ptr and make a new one for each case, so counters and
// calls start from zero.
struct Rig {
    SharedState state;
    ScriptedUiPort ui;
    FakeMainControls c;
    FakeDb db;
    ModeHandovers h;
    std::vector<std::string> calls;
    // Aspect to pattern name for read_aspect_row. Flank maps to black_stripe and Back to
    // black_dots, which the tests expect to give the "stripes" and "dots" banks; Legs maps to
    // "none" and gets no bank.
    std::map<QString, QString> aspect_patterns = {{"Flank", "black_stripe"}, {"Back", "black_dots"}, {"Legs", "none"}};
    // Calls to the three press steps, counted separately so tests can see where a press stopped.
    int opens = 0, writes = 0, reads = 0;
    // Errors returned by the open and settings steps; left empty, those steps succeed.
    QString open_error, settings_error;
    int merges_applied = 0;
    // What the extraction window does for each picture: 'a' accept, 's' scrap, 'c' close.
    std::string window_script;
    // Index of the next letter of window_script to be used.
    size_t window_pos = 0;
    // When set, an accepted picture also sets state.extract.has_mask, as a mask found by the
    // window would.
    bool window_finds_mask = false;
    std::unique_ptr<ModeDriver> driver;

    Rig() {
        // record(name) makes a handover that only appends name to calls, so the tests compare
        // order and repetition through that one list.
        auto record = [this](std::string name) { return [this, name] { calls.push_back(name); }; };
        h.compare_old_style = record("old");
        h.compare_new_style = record("new");
        h.compare_legcodes = record("legcodes");
        h.compare_sift_keys = record("sift");
        h.ChangePtoV = record("PtoV");
        h.vcheck = record("vcheck");
        h.run_test_ranking = record("test");
        h.calc_dot_wavelet = record("dots");
        h.calc_stripe_wavelet = record("stripes");
        h.edge_distance_map = record("edge");
        h.show_extract = record("show_extract");
        // Merges are counted rather than recorded, so they never appear among the calls whose
        // order tests compare.
        h.apply_id_merges = [this] { ++merges_applied; };
        h.extraction_window = [this] {
            calls.push_back("window");
            // Past the end of the script the window acts as closed: 'c' sets neither accepted nor
            // scrapped.
            const char what = window_pos < window_script.size() ? window_script[window_pos++] : 'c';
            state.extract.accepted = what == 'a';
            state.extract.scrapped = what == 's';
            if (what == 'a' && window_finds_mask) state.extract.has_mask = true;
        };
        // The null check lets a test clear apply_id_merges without the hook calling an empty
        // function.
        ui.set_end_hook([this] {
            if (h.apply_id_merges) h.apply_id_merges();
        });
        PressSteps steps;
        // Each step counts its call. A non-empty return is taken as failure:
        // NoDatabaseStopsThePress shows an open error stops the press before the folders file is
        // written.
        steps.open_database_and_aspects = [this] {
            ++opens;
            return open_error;
        };
        steps.write_folders_file = [this] {
            ++writes;
            return QString();
        };
        steps.read_settings_file = [this] {
            ++reads;
            return settings_error;
        };
        // Besides checking that a row exists, the step writes the aspect's pattern into the shared
        // settings. An aspect missing from the map returns an error naming it, and the picture is
        // passed over.
        steps.read_aspect_row = [this](const QString& aspect) {
            if (!aspect_patterns.count(aspect)) return QStringLiteral("no row for aspect ") + aspect;
            state.settings.pattern = aspect_patterns[aspect];
            return QString();
        };
        driver = std::make_unique<ModeDriver>(state, ui, c, db, h, steps);
    }

    // Only ticks the option control; nothing here unticks another one.
    void choose(RunMode m) { c.set_checked(mode_option_name(m), true); }

    // A press, with the program's end caught like the event loop does.
    bool press() {
        // Only ProgramEnded is caught; any other exception reaches the test and fails it.
        try {
            driver->cmdStart_click();
            return true;
        } catch (const ProgramEnded&) {
            return false;
        }
    }
};

}  // namespace

// A comparison runs only when its type has a non-empty letter, in the fixed order old, new,
// legcodes, sift. PtoV runs last in every case. compnew_corr and compnew_spot both lead to "new",
// which runs once even when both are set (first case).
TEST(ModeDriver, BatchCompareRunsEnabledComparisonsInOrderThenPtoV) {
    auto r = std::make_unique<Rig>();
    struct Case {
        std::map<QString, QString> algy;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {{{"pairscan", "a"}, {"compnew_corr", "c"}, {"compnew_spot", "s"}, {"legcode", "h"}, {"CompSift", "k"}},
         {"old", "new", "legcodes", "sift", "PtoV"}},
        {{}, {"PtoV"}},
        {{{"legcode", "h"}, {"pairscan", ""}}, {"legcodes", "PtoV"}},
        {{{"compnew_corr", "c"}}, {"new", "PtoV"}},
        {{{"compnew_spot", "s"}, {"CompSift", "k"}}, {"new", "sift", "PtoV"}},
    };
    for (const Case& k : cases) {
        // A new rig for each case, so opens is 1 and calls holds only this press.
        r = std::make_unique<Rig>();
        r->db.algy = k.algy;
        r->choose(RunMode::BatchCompare);
        EXPECT_TRUE(r->press());
        EXPECT_EQ(r->calls, k.expected);
        EXPECT_EQ(r->c.caption("lblTitle"), "Batch compare completed - run visual confirm");
        EXPECT_EQ(r->c.at("lblTitle").colour, (Rgb{0, 0, 255}));
        EXPECT_TRUE(r->c.is_visible("lblTitle"));
        // Exactly one beep, of 0x40, on completion.
        EXPECT_EQ(r->ui.beeps, std::vector<unsigned>{0x40});
        EXPECT_FALSE(r->c.is_visible("cmdStart"));
        EXPECT_TRUE(r->c.is_visible("lblProgress") && r->c.is_visible("ProgressBar1"));
        EXPECT_EQ(r->c.caption("cmdStart"), "Start");
        EXPECT_EQ(r->opens, 1);
        EXPECT_FALSE(r->ui.ended());
    }
}

// With multi-core ticked and an aspect and a side chosen, the completion caption tells the user to
// gather the results with a zero batch size.
TEST(ModeDriver, MultiCoreCompletionCaption) {
    auto r = std::make_unique<Rig>();
    r->choose(RunMode::BatchCompare);
    r->c.set_checked("chkMultiCore", true);
    r->c.add_item("cmbAspect", "Head");
    r->c.select_item("cmbAspect", 0);
    r->c.add_item("cmbSide", "M");
    r->c.select_item("cmbSide", 0);
    EXPECT_TRUE(r->press());
    EXPECT_EQ(r->c.caption("lblTitle"),
              "This instance of batch compare completed - when all instances have completed run batch compare with "
              "zero batch size to store results in database and then run visual confirm");
}

// Missing handovers are checked before anything runs: legcode is enabled but compare_legcodes is
// null, so even the enabled old-style run is skipped. The box names the missing handover, and the
// program ends with merges applied once.
TEST(ModeDriver, BatchCompareWithAMissingComparisonRunsNothing) {
    auto r = std::make_unique<Rig>();
    r->db.algy = {{"pairscan", "a"}, {"legcode", "h"}};
    r->h.compare_legcodes = nullptr;
    r->state.merge_count = 1;
    r->choose(RunMode::BatchCompare);
    EXPECT_FALSE(r->press());
    EXPECT_TRUE(r->calls.empty());  // neither the old-style run nor ChangePtoV
    ASSERT_EQ(r->ui.boxes.size(), 1u);
    EXPECT_TRUE(r->ui.boxes[0].text.contains("compare_legcodes"));
    EXPECT_EQ(r->merges_applied, 1);
}

// Each mode gets a waiting list of 3. BatchExtract also gets one picture that the window scraps,
// so its press returns without ending the program. That mode shows no box; the other two show the
// count with OK and Cancel.
TEST(ModeDriver, WaitingListWarningOnlyInRealTimeAndBatchCompare) {
    auto r = std::make_unique<Rig>();
    for (RunMode m : {RunMode::BatchExtract, RunMode::RealTimeIdent, RunMode::BatchCompare}) {
        r = std::make_unique<Rig>();
        r->db.vcheck_count = 3;
        r->db.pictures = {{"A01FL", "Flank"}};
        r->window_script = "s";
        r->choose(m);
        r->ui.answers = {MsgResult::Ok};
        EXPECT_TRUE(r->press());
        if (m == RunMode::BatchExtract) {
            EXPECT_TRUE(r->ui.boxes.empty());
        } else {
            ASSERT_EQ(r->ui.boxes.size(), 1u);
            EXPECT_EQ(r->ui.boxes[0].text, "3 records waiting for visual checking will be compared");
            EXPECT_EQ(r->ui.boxes[0].buttons, MsgButtons::OkCancel);
        }
    }
    // Cancel ends the program before anything is dispatched.
    r = std::make_unique<Rig>();
    // After Cancel nothing has been dispatched, the title is not shown, and compids still holds
    // "stale". So the waiting-list question comes before compIDs is refilled.
    r->db.vcheck_count = 1;
    r->choose(RunMode::BatchCompare);
    r->ui.answers = {MsgResult::Cancel};
    EXPECT_FALSE(r->press());
    EXPECT_TRUE(r->calls.empty());
    EXPECT_TRUE(r->c.is_visible("lblTitle") == false);
    EXPECT_EQ(r->db.compids, QStringList{"stale"});
}

// With MultiAspect on, the txtNumPend batch size caps how many of the three pending ids refill
// compIDs. "2" gives the first two, "200" gives all three, and "0" empties it. With MultiAspect
// off, compids is left as "stale", and the queries are told not to read pending cells through
// compIDs.
TEST(ModeDriver, CompIdsRefillFollowsBatchSize) {
    auto r = std::make_unique<Rig>();
    struct Case {
        bool multi_aspect;
        const char* batch;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {true, "2", {"id1", "id2"}},
        {true, "200", {"id1", "id2", "id3"}},
        {true, "0", {}},
        {false, "2", {"stale"}},
    };
    for (const Case& k : cases) {
        r = std::make_unique<Rig>();
        r->state.settings.MultiAspect = k.multi_aspect;
        r->db.pending = {"id1", "id2", "id3"};
        r->c.set_caption("txtNumPend", k.batch);
        r->choose(RunMode::BatchCompare);
        EXPECT_TRUE(r->press());
        EXPECT_EQ(r->db.compids, k.expected) << k.batch;
        EXPECT_EQ(r->db.last_pending_from_compids, k.multi_aspect);
    }
    // The test mode never r->reads pending cells through compIDs.
    r = std::make_unique<Rig>();
    r->state.settings.MultiAspect = true;
    r->choose(RunMode::Test);
    EXPECT_TRUE(r->press());
    EXPECT_FALSE(r->db.last_pending_from_compids);
    EXPECT_EQ(r->calls, std::vector<std::string>{"test"});
}

TEST(ModeDriver, SetupFillsLookupLettersAndHidesSetupControls) {
    auto r = std::make_unique<Rig>();
    // Cell 200001 lies outside the lookup table, so it is reported in a box rather than stored.
    // Cell 2 is not listed and stays empty. pairscan keeps "kept" because the database has no
    // pairscan letter, so a letter is overwritten only when the database returns one.
    r->db.cells = {{1, "id7", "A01FL"}, {3, "id8", "B02BD"}, {200001, "x", "toolarge"}};
    r->state.algy_letters.pairscan = "kept";
    r->db.algy = {{"compnew_corr", "c"}};
    r->c.set_visible("chkStan", true);
    r->c.set_visible("optTest", true);
    r->choose(RunMode::BatchCompare);
    EXPECT_TRUE(r->press());
    EXPECT_EQ(r->state.cell_lookup[1].id, "id7");
    EXPECT_EQ(r->state.cell_lookup[3].cell, "B02BD");
    EXPECT_TRUE(r->state.cell_lookup[2].cell.isEmpty());
    EXPECT_EQ(r->state.algy_letters.pairscan, "kept");
    EXPECT_EQ(r->state.algy_letters.compnew_corr, "c");
    EXPECT_FALSE(r->c.is_visible("chkStan") || r->c.is_visible("optTest"));
    ASSERT_EQ(r->ui.boxes.size(), 1u);  // the cell_no outside the lookup is reported
    EXPECT_TRUE(r->ui.boxes[0].text.contains("cell_no"));

    // A second set-up press fills what the database lists now; rows it does not list
    // keep what the first press put there.
    r->db.cells = {{2, "id9", "C03FL"}, {5, "id5", "E05FL"}};
    EXPECT_TRUE(r->press());
    EXPECT_EQ(r->state.cell_lookup[1].id, "id7");
    EXPECT_EQ(r->state.cell_lookup[2].cell, "C03FL");
    EXPECT_EQ(r->state.cell_lookup[3].id, "id8");
    EXPECT_EQ(r->state.cell_lookup[5].id, "id5");
}

// The start press for BatchExtract hands over to a step press for the first picture. opens, writes
// and reads of 2 show that each press ran its own preamble, while the queries are prepared once.
// Afterwards the caption reads "Next image", the loop counts 2 pictures with the first in hand,
// and the Flank picture got the stripe bank before its window.
TEST(ModeDriver, StartPressHandsOverToAStepPressWithItsOwnPreamble) {
    auto r = std::make_unique<Rig>();
    r->db.pictures = {{"A01FL", "Flank"}, {"A02FL", "Flank"}};
    r->window_script = "ss";
    r->choose(RunMode::BatchExtract);
    EXPECT_TRUE(r->press());
    EXPECT_EQ(r->c.caption("cmdStart"), "Next image");
    EXPECT_EQ(r->opens, 2);
    EXPECT_EQ(r->writes, 2);
    EXPECT_EQ(r->reads, 2);
    EXPECT_EQ(r->db.prepares, 1);
    EXPECT_EQ(r->state.border_width, 12);
    EXPECT_EQ(r->driver->extraction_loop().run().extract_total, 2);
    EXPECT_EQ(r->driver->extraction_loop().run().extract_number, 1);
    EXPECT_EQ(r->calls, (std::vector<std::string>{"stripes", "window"}));

    // Any other caption runs the preamble only.
    r->c.set_caption("cmdStart", "something else");
    // opens rises to 3 while calls stays at 2, so the preamble ran and nothing was dispatched.
    EXPECT_TRUE(r->press());
    EXPECT_EQ(r->opens, 3);
    EXPECT_EQ(r->calls.size(), 2u);
}

// The six pictures are pressed one at a time. Worked codes: A01#FL and A02#_LCFL accepted give G;
// A03_LCLC gives P; A04_lcFL and A05BD accepted stay E, awaiting "Save extract"; A06BD scrapped
// gives S. Banks follow aspect changes: Legs (A03) gets none, A04 goes back to Flank and rebuilds
// stripes, and A05 Back gets dots. Only the accepted ordinary cells run edge and show_extract,
// here with do_blankdist set.
TEST(ModeDriver, ExtractionOutcomesSetTheCodes) {
    auto r = std::make_unique<Rig>();
    r->db.pictures = {{"A01#FL", "Flank"}, {"A02#_LCFL", "Flank"}, {"A03_LCLC", "Legs"}, {"A04_lcFL", "Flank"},
                   {"A05BD", "Back"},   {"A06BD", "Back"}};
    r->window_script = "aaaaas";
    r->window_finds_mask = true;
    r->state.settings.do_blankdist = true;
    r->choose(RunMode::BatchExtract);
    EXPECT_TRUE(r->press());  // first picture
    for (int i = 0; i < 5; ++i) {
        r->c.set_visible("cmdStart", true);  // "Save extract" shows Start again after the pattern analysis
        EXPECT_TRUE(r->press());
    }
    std::vector<QString> codes;
    for (const Picture& p : r->db.pictures) codes.push_back(p.automatch);
    // "#" wins over "_LC"; "_lc" is an ordinary cell; accepted ordinary cells wait for "Save extract".
    EXPECT_EQ(codes, (std::vector<QString>{"G", "G", "P", "E", "E", "S"}));
    EXPECT_EQ(r->calls, (std::vector<std::string>{"stripes", "window", "window", "window", "stripes", "window", "edge",
                                               "show_extract", "dots", "window", "edge", "show_extract", "window"}));
    EXPECT_TRUE(r->c.is_visible("cmdStart"));  // after the scrap
    // extract_has_mask stays set between pictures; the extraction window sets it.
    EXPECT_TRUE(r->state.extract.has_mask);
    // One more r->press finds no picture: the program ends, merges applied, no message.
    const size_t boxes = r->ui.boxes.size();
    // The program ends as it did when the list was empty, but without the "no images" message,
    // since pictures were already extracted.
    EXPECT_FALSE(r->press());
    EXPECT_EQ(r->merges_applied, 1);
    EXPECT_EQ(r->ui.boxes.size(), boxes);
}

// Seven scrapped pictures, traced: Flank gives stripes, Flank again nothing, Back dots, Flank
// stripes, Legs none, Legs nothing, Flank stripes. That leaves stripes, dots, stripes, stripes,
// and previous_aspect ends as the last aspect, Flank.
TEST(ModeDriver, FilterBankIsRebuiltOnlyWhenTheAspectChanges) {
    auto r = std::make_unique<Rig>();
    r->db.pictures = {{"A1", "Flank"}, {"A2", "Flank"}, {"A3", "Back"}, {"A4", "Flank"}, {"A5", "Legs"}, {"A6", "Legs"},
                   {"A7", "Flank"}};
    r->window_script = "sssssss";
    r->choose(RunMode::BatchExtract);
    EXPECT_TRUE(r->press());
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(r->press());
    std::vector<std::string> banks;
    for (const std::string& s : r->calls) {
        if (s != "window") banks.push_back(s);
    }
    EXPECT_EQ(banks, (std::vector<std::string>{"stripes", "dots", "stripes", "stripes"}));
    EXPECT_EQ(r->driver->extraction_loop().run().previous_aspect, "Flank");
}

// Closing the window in real-time ident ends the program without storing a code, so the row keeps
// "E". The batch-extract option is hidden and picExtract is shown.
TEST(ModeDriver, ClosingTheExtractionWindowEndsTheProgramAndKeepsTheCode) {
    auto r = std::make_unique<Rig>();
    r->db.pictures = {{"A01FL", "Flank"}};
    r->window_script = "c";
    r->choose(RunMode::RealTimeIdent);
    EXPECT_FALSE(r->press());
    EXPECT_EQ(r->db.pictures[0].automatch, "E");
    EXPECT_EQ(r->merges_applied, 1);
    EXPECT_FALSE(r->c.is_visible("optBatchExtract"));
    EXPECT_TRUE(r->c.is_visible("picExtract"));
}

// Each empty list ends the program with exactly one box: no pictures for batch extract, and no
// waiting records for visual confirm.
TEST(ModeDriver, EmptyListsEndTheProgramWithTheirMessage) {
    auto r = std::make_unique<Rig>();
    r->choose(RunMode::BatchExtract);
    EXPECT_FALSE(r->press());
    ASSERT_EQ(r->ui.boxes.size(), 1u);
    EXPECT_EQ(r->ui.boxes[0].text, "no images set for pattern extraction");

    r = std::make_unique<Rig>();
    r->choose(RunMode::VisualConfirm);
    EXPECT_FALSE(r->press());
    ASSERT_EQ(r->ui.boxes.size(), 1u);
    EXPECT_EQ(r->ui.boxes[0].text, "no results listed for visual checking");
}

// With two records waiting, visual confirm runs vcheck alone, sets match_word to "unmatched",
// hides Start and shows the review controls.
TEST(ModeDriver, VisualConfirmShowsTheReviewAndStepsIntoIt) {
    auto r = std::make_unique<Rig>();
    r->db.vcheck_count = 2;
    r->choose(RunMode::VisualConfirm);
    r->c.set_visible("cmdStart", true);
    EXPECT_TRUE(r->press());
    EXPECT_EQ(r->calls, std::vector<std::string>{"vcheck"});
    EXPECT_EQ(r->state.match_word, "unmatched");
    EXPECT_FALSE(r->c.is_visible("cmdStart"));
    for (const char* n : {"picPendImage", "picLibImage(0)", "cmdMatch", "vscAnimList", "cmdSetupChoice",
                          "cmdMoreLibPics", "ProgressBar1"}) {
        EXPECT_TRUE(r->c.is_visible(n)) << n;
    }
    EXPECT_TRUE(r->ui.boxes.empty());  // no waiting-list warning in this mode
}

// A missing handover is named in a box and ends the program. A missing extraction window ends it
// before the picture's code changes from "E".
TEST(ModeDriver, MissingPiecesAreNamedAndEndTheProgram) {
    auto r = std::make_unique<Rig>();
    r->h.extraction_window = nullptr;
    r->db.pictures = {{"A01FL", "Flank"}};
    r->choose(RunMode::BatchExtract);
    EXPECT_FALSE(r->press());
    ASSERT_EQ(r->ui.boxes.size(), 1u);
    EXPECT_TRUE(r->ui.boxes[0].text.contains("the extraction window"));
    EXPECT_EQ(r->db.pictures[0].automatch, "E");

    r = std::make_unique<Rig>();
    r->h.vcheck = nullptr;
    r->db.vcheck_count = 1;
    r->choose(RunMode::VisualConfirm);
    EXPECT_FALSE(r->press());
    EXPECT_TRUE(r->ui.boxes.back().text.contains("vcheck"));
}

// A failed open shows the error text, path included, and stops the press there. The press still
// returns true, so the program stays open, with no folders file written and no queries prepared.
TEST(ModeDriver, NoDatabaseStopsThePressBeforeTheFoldersFileIsWritten) {
    auto r = std::make_unique<Rig>();
    r->open_error = "no database at /nowhere/project.db";
    r->choose(RunMode::BatchCompare);
    EXPECT_TRUE(r->press());
    EXPECT_EQ(r->writes, 0);
    EXPECT_EQ(r->db.prepares, 0);
    ASSERT_EQ(r->ui.boxes.size(), 1u);
    EXPECT_TRUE(r->ui.boxes[0].text.contains("/nowhere/project.db"));
    EXPECT_FALSE(r->ui.ended());

    // A settings file that does not read stops the press after the folders file.
    r = std::make_unique<Rig>();
    r->settings_error = "korvix.ini: bad value";
    r->choose(RunMode::BatchCompare);
    EXPECT_TRUE(r->press());
    EXPECT_EQ(r->writes, 1);
    EXPECT_EQ(r->db.prepares, 0);
    EXPECT_TRUE(r->calls.empty());
}

// A picture whose aspect has no row is named in a box, Start is shown again, and no bank or window
// runs for it. The next press takes A02FL, which is scrapped to S, while A01XX keeps "E".
TEST(ModeDriver, PictureWithoutAspectRowIsPassedOver) {
    auto r = std::make_unique<Rig>();
    r->db.pictures = {{"A01XX", "Unknown"}, {"A02FL", "Flank"}};
    r->window_script = "s";
    r->choose(RunMode::BatchExtract);
    EXPECT_TRUE(r->press());
    ASSERT_EQ(r->ui.boxes.size(), 1u);
    EXPECT_TRUE(r->ui.boxes[0].text.contains("A01XX"));
    EXPECT_TRUE(r->c.is_visible("cmdStart"));
    EXPECT_TRUE(r->calls.empty());
    EXPECT_TRUE(r->press());
    EXPECT_EQ(r->db.pictures[0].automatch, "E");
    EXPECT_EQ(r->db.pictures[1].automatch, "S");
}
