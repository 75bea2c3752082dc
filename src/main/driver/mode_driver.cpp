#include "mode_driver.h"
#include <algorithm>
#include "main/panel/mode_options_panel.h"
#include "pattern/fingerprint_request.h"

namespace tavrin {

namespace {

const char* const kBlueTitleDone = "Batch compare completed - run visual confirm";
const char* const kBlueTitleNotRun = "Batch compare not run - ";
const char* const kBlueTitleTestNotRun = "Test not run - ";

// The set-up controls that a set-up press hides.
const char* const kSetupControls[] = {"txtNumPend", "lblFoldersPath", "txtFoldersPath", "lblNewpics", "txtNewpics",
                                      "lblDatabase", "txtDatabase", "cmdBrowse", "chkMultiCore", "chkComb", "chkStan",
                                      "chkCrop", "txtPm", "lblPm", "optInField", "optBatchExtract", "optBatchCompare",
                                      "optVcheck", "optTest", "chkPreviousTest"};

}  // namespace

ModeDriver::ModeDriver(SharedState& state, UiPort& ui, MainControls& controls, DriverDatabase& db,
                       const ModeHandovers& handovers, PressSteps steps)
    : state_(state),
      ui_(ui),
      c_(controls),
      db_(db),
      handovers_(handovers),
      steps_(std::move(steps)),
      loop_(state, ui, controls, handovers, steps_.read_aspect_row) {}

void ModeDriver::require(const ModeHandovers::Entry& entry, const QString& piece) {
    if (!entry) {
        ui_.message(missing_handover_message(piece), MsgButtons::Ok, MsgIcon::Information);
        ui_.end_program();
    }
}

bool ModeDriver::report(const QString& error) {
    if (error.isEmpty()) return true;
    ui_.message(error, MsgButtons::Ok, MsgIcon::Exclamation);
    return false;
}

void ModeDriver::cmdStart_click() {
    if (!preamble()) return;
    const QString caption = c_.caption("cmdStart");
    const std::optional<RunMode> mode = selected_mode(c_);
    if (!mode) return;
    if (caption == "Start") {
        setup_press(*mode);
    } else if (caption == "Next image") {
        step_press(*mode);
    }
}

bool ModeDriver::preamble() {
    c_.set_visible("lblTitle", false);
    c_.set_enabled("vscAnimList", true);
    // Nothing can run without the project database; the folders file keeps the last
    // good paths and the operator can correct the boxes and press again.
    if (!report(steps_.open_database_and_aspects ? steps_.open_database_and_aspects() : QString())) return false;
    report(steps_.write_folders_file ? steps_.write_folders_file() : QString());
    return report(steps_.read_settings_file ? steps_.read_settings_file() : QString());
}

void ModeDriver::setup_press(RunMode mode) {
    if (!multi_core_choice_complete(mode)) return;
    const bool test = mode == RunMode::Test;
    db_.prepare_queries(state_.settings.MultiAspect && !test, c_.is_checked("chkComb"), c_.is_checked("chkCrop"));
    state_.side_letters = {"L", "R", "M"};
    read_algy_letters();
    // Checked before any question or change, so a missing program costs the operator
    // nothing but this message.
    if (steps_.check_mode_needs && !report(steps_.check_mode_needs(mode))) return;

    if (mode == RunMode::RealTimeIdent || mode == RunMode::BatchCompare) {
        const int waiting = db_.vcheck_list_count();
        if (waiting > 0) {
            const MsgResult r = ui_.message(QString::number(waiting) + kWaitingSuffix, MsgButtons::OkCancel);
            if (r == MsgResult::Cancel) ui_.end_program();
        }
        if (state_.settings.MultiAspect) refill_compids();
    }

    fill_cell_lookup();
    read_algy_letters();

    const bool extracting = mode == RunMode::RealTimeIdent || mode == RunMode::BatchExtract;
    std::unique_ptr<ImageRecords> records = extracting ? db_.images_to_extract() : nullptr;
    // Before the panel goes and any picture is marked, so the operator can move the
    // data folder and press again.
    if (records && !report(fingerprint_depth_error(*records))) return;

    // Those shown now come back when a batch compare stops before comparing anything.
    std::vector<const char*> setup_shown;
    for (const char* name : kSetupControls) {
        if (c_.is_visible(name)) setup_shown.push_back(name);
        c_.set_visible(name, false);
    }

    switch (mode) {
    case RunMode::RealTimeIdent:
    case RunMode::BatchExtract: {
        state_.border_width = 12;
        state_.extract.has_mask = false;
        c_.show_controls({"picExtract", "lblExtract"});
        if (!records || records->count() == 0) {
            ui_.message("no images set for pattern extraction", MsgButtons::Ok);
            ui_.end_program();
        }
        loop_.start(std::move(records));
        break;
    }
    case RunMode::BatchCompare:
        run_batch_compare(setup_shown);
        return;
    case RunMode::Test:
        require(handovers_.run_test_ranking, "the test run (run_test_ranking)");
        handovers_.run_test_ranking();
        // A test run whose comparisons stopped before comparing ranked nothing.
        if (const QString why = steps_.compare_not_run ? steps_.compare_not_run() : QString(); !why.isEmpty())
            offer_setup_again(kBlueTitleTestNotRun + why, setup_shown);
        return;
    case RunMode::VisualConfirm:
        c_.hide_controls({"txtPm", "lblPm", "chkCrop", "optInField", "optBatchExtract", "optBatchCompare", "optVcheck",
                          "optTest", "chkPreviousTest"});
        c_.show_controls({"picPendImage", "picLibImage(0)", "cmdMoveOn", "cmdMoveBack", "cmdMatch", "lblPendImage",
                          "lblProgress", "lblLibImage", "lblWhichExtract", "vscAnimList", "vscPendList", "ProgressBar1",
                          "cmdSetupChoice", "cmdMoreLibPics"});
        if (db_.vcheck_list_count() == 0) {
            ui_.message("no results listed for visual checking", MsgButtons::Ok);
            ui_.end_program();
        }
        break;
    }

    c_.set_caption("cmdStart", "Next image");
    cmdStart_click();
}

void ModeDriver::step_press(RunMode mode) {
    switch (mode) {
    case RunMode::RealTimeIdent: loop_.next_image_step(true); break;
    case RunMode::BatchExtract: loop_.next_image_step(false); break;
    case RunMode::VisualConfirm:
        state_.match_word = "unmatched";
        c_.set_visible("cmdStart", false);
        c_.show_controls({"cmdSetupChoice", "cmdMoreLibPics"});
        call_handover(ui_, handovers_.vcheck, "visual confirmation (vcheck)");
        break;
    default: break;
    }
}

bool ModeDriver::multi_core_choice_complete(RunMode mode) {
    // A multi-core instance compares only its aspect and side: without a side it would
    // compare nothing and still report the run done.
    const bool compares = mode == RunMode::BatchCompare || mode == RunMode::RealTimeIdent || mode == RunMode::Test;
    if (!compares || !c_.is_checked("chkMultiCore") || !c_.selected_item("cmbSide").isEmpty()) return true;
    ui_.message(QStringLiteral("\"use multiple cores\" is ticked, but no aspect and side are chosen for this "
                               "instance. Choose them in the two lists beside it, or untick it, and press Start "
                               "again."),
                MsgButtons::Ok, MsgIcon::Exclamation);
    return false;
}

QString ModeDriver::fingerprint_depth_error(const ImageRecords& records) const {
    // The fingerprint writer takes each path as an 80-byte record: a data folder too
    // deep for it would refuse every save, and only once the extract was finished.
    if (!state_.algy_letters.old_style()) return {};
    for (const QString& cell : records.cells())
        if (QString e = fingerprint_path_error(state_.folders.data_folder, cell); !e.isEmpty())
            return e + QStringLiteral(" Nothing has been extracted.");
    return {};
}

void ModeDriver::refill_compids() {
    const int batch = leading_number(c_.caption("txtNumPend")).value_or(0);
    const QStringList ids = db_.pending_ids();
    db_.replace_compids(ids.mid(0, std::clamp<qsizetype>(batch, 0, ids.size())));
}

void ModeDriver::fill_cell_lookup() {
    int outside = 0;
    for (const CellLookupEntry& e : db_.cells_by_no())
        if (!state_.set_cell_lookup(e.cell_no, e.id, e.cell)) ++outside;
    if (outside > 0) {
        ui_.message(QStringLiteral("%1 cells have a cell_no outside 1 to %2; their scores cannot be matched to "
                                   "animals and are left out.")
                        .arg(outside)
                        .arg(SharedState::kCellLookupSize),
                    MsgButtons::Ok, MsgIcon::Exclamation);
    }
}

void ModeDriver::read_algy_letters() {
    AlgyLetters& l = state_.algy_letters;
    const std::pair<const char*, QString*> types[] = {{"pairscan", &l.pairscan},
                                                      {"compnew_corr", &l.compnew_corr},
                                                      {"compnew_spot", &l.compnew_spot},
                                                      {"legcode", &l.legcode},
                                                      {"CompSift", &l.compsift}};
    for (const auto& [type, letter] : types) {
        if (std::optional<QString> v = db_.algy_letter(type)) *letter = *v;
    }
}

void ModeDriver::run_batch_compare(const std::vector<const char*>& setup_shown) {
    c_.set_visible("cmdStart", false);
    c_.show_controls({"lblProgress", "ProgressBar1"});
    const AlgyLetters& l = state_.algy_letters;
    const bool old_style = l.old_style();
    const bool new_style = l.new_style();
    const bool legcodes = l.legcodes();
    const bool sift = l.key_points();

    // Every enabled comparison must be present before any runs: a partial run would
    // add half the scores and then move every pending cell on to review.
    if (old_style) require(handovers_.compare_old_style, "the old-style comparison (compare_old_style)");
    if (new_style) require(handovers_.compare_new_style, "the new-style comparison (compare_new_style)");
    if (legcodes) require(handovers_.compare_legcodes, "the leg-code comparison (compare_legcodes)");
    if (sift) require(handovers_.compare_sift_keys, "the key-point comparison (compare_sift_keys)");
    require(handovers_.ChangePtoV, "the hand-over of compared cells to review (ChangePtoV)");

    auto run = [this](const ModeHandovers::Entry& e) {
        e();
        if (ui_.ended()) throw ProgramEnded{};
    };
    // A run that stopped before comparing (its batch size, its lock file) compares
    // nothing in the later drivers either, and has nothing to hand over to review.
    QString not_run;
    auto compare = [&](bool on, const ModeHandovers::Entry& e) {
        if (!on || !not_run.isEmpty()) return;
        run(e);
        if (steps_.compare_not_run) not_run = steps_.compare_not_run();
    };
    if (handovers_.begin_compare_run) run(handovers_.begin_compare_run);
    compare(old_style, handovers_.compare_old_style);
    compare(new_style, handovers_.compare_new_style);
    compare(legcodes, handovers_.compare_legcodes);
    compare(sift, handovers_.compare_sift_keys);
    if (not_run.isEmpty()) run(handovers_.ChangePtoV);
    if (handovers_.end_compare_run) run(handovers_.end_compare_run);
    if (!not_run.isEmpty()) {
        offer_setup_again(kBlueTitleNotRun + not_run, setup_shown);
        return;
    }
    show_batch_compare_done();
}

void ModeDriver::offer_setup_again(const QString& title, const std::vector<const char*>& setup_shown) {
    // The window as it stood before the press, with the title saying why nothing ran:
    // the operator mends the cause and presses Start again.
    c_.hide_controls({"lblProgress", "ProgressBar1"});
    for (const char* name : setup_shown) c_.set_visible(name, true);
    c_.set_visible("cmdStart", true);
    c_.set_visible("lblTitle", true);
    c_.set_text_colour("lblTitle", Rgb{0, 0, 255});
    c_.set_caption("lblTitle", title);
}

void ModeDriver::show_batch_compare_done() {
    c_.set_visible("lblTitle", true);
    // The title still has the window's colour from the fade; both captions are drawn
    // in blue so that they can be read.
    c_.set_text_colour("lblTitle", Rgb{0, 0, 255});
    if (c_.is_checked("chkMultiCore")) {
        c_.set_caption("lblTitle", QStringLiteral("This instance of batch compare completed - when all instances have "
                                                  "completed ") +
                                       QStringLiteral("run batch compare with zero batch size to store results in "
                                                      "database and ") +
                                       QStringLiteral("then run visual confirm"));
    } else {
        c_.set_caption("lblTitle", kBlueTitleDone);
    }
    ui_.beep(0x40);
}

}  // namespace tavrin
