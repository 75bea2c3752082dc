/*
 * Builds and wires the whole program. The constructor makes the main window with callbacks into
 * Program, then the mode driver with its press steps, the review session and the pattern window;
 * wire_handovers fills the ModeHandovers slots that these call. Opening the database, writing the
 * folders file and reading settings are Program methods that return an error text, which is empty
 * on success. Identity merges are applied through the UI port's end hook, and also once per
 * database generation when a database is opened. A comparison run is created on demand by
 * compare_run and dropped by end_compare_run, which keeps its not-run reason.
 */
#include "program.h"
#include <QDir>
#include <QFileInfo>
#include "main/folders/data_folder_file.h"
#include "main/folders/folder_derivation.h"
#include "main/driver/outside_programs.h"
#include "main/settings/read_aspect_row.h"
#include "compare/change_p_to_v.h"
#include "compare/compare_legcodes.h"
#include "compare/compare_new_style.h"
#include "main/program/window_compare_progress.h"
#include <QScreen>
#include "compare/compare_old_style.h"
#include "compare/compare_sift_keys.h"
#include "workbench/window/extraction_entry.h"
#include "pattern/edge_distance.h"
#include "pattern/wavelet_bank.h"
#include "main/settings/settings_file.h"
#include "main/test_run/test_run_handover.h"
#include "main/window/test_run_on_window.h"
#include "shared/database/open_database.h"
#include "shared/database/open_failure.h"
#include "shared/work_folder.h"

namespace tavrin {

namespace {

// The extraction list's current row as the pattern window sees it.
class LoopExtractRecord : public ExtractRecord {
public:
    // Holds only the driver and asks it each time for the image records, so it always follows the
    // list the extraction loop holds now.
    explicit LoopExtractRecord(ModeDriver& driver) : driver_(driver) {}
    QString cell() const override { return records()->cell(); }
    // Gives an empty ID when the list has no current row.
    QString id() const override {
        const ImageRecord* row = records()->current();
        return row ? row->id : QString();
    }
    std::optional<QString> next_id() const override { return records()->next_id(); }
    void store_automatch(const QString& code) override { records()->store_automatch(code); }

private:
    // This can be null; links.record hands this object out only while it is not.
    ImageRecords* records() const { return driver_.extraction_loop().image_records(); }
    ModeDriver& driver_;
};

}  // namespace

Program::Program(UiPort& ui, ProgramOptions options) : ui_(ui), options_(std::move(options)) {
    // The hook is set first so that every way the program ends applies merges. The destructor
    // clears it because the lambda captures this.
    ui_.set_end_hook([this] { apply_pending_merges(); });
    // This runs before the window, driver and review exist; its lambdas dereference them only when
    // they are called.
    wire_handovers();

    FormMainContext ctx(state_);
    // The folder boxes and "use multiple cores" reopen quietly; only a real fault of
    // an existing database (unreadable, too many aspects) is worth a message there.
    ctx.open_database_and_aspects = [this] {
        const FolderBoxes boxes{window_->caption("txtFoldersPath"), window_->caption("txtNewpics"),
                                window_->caption("txtDatabase")};
        const OpenDatabaseResult r = tavrin::open_database_and_aspects(boxes, state_, db_);
        if (!r.error.isEmpty()) ui_.message(r.error, MsgButtons::Ok, MsgIcon::Exclamation);
        apply_merges_left_in_database();
    };
    ctx.start_click = [this] { driver_->cmdStart_click(); };
    ctx.read_folders_file = [this] {
        return tavrin::read_folders_file(
            folders_file_read_path(options_.executable_folder, options_.configuration_folder));
    };
    ctx.derive_folders = [](const QString& path) { return derive_folders(path); };
    ctx.screen_pixels = options_.screen_pixels;
    window_ = std::make_unique<FormMain>(std::move(ctx));

    PressSteps steps;
    steps.open_database_and_aspects = [this] { return open_database_and_aspects(); };
    steps.write_folders_file = [this] { return write_folders_file(); };
    steps.read_settings_file = [this] { return read_settings_file(); };
    steps.read_aspect_row = [this](const QString& aspect) { return read_aspect_row(aspect); };
    steps.check_mode_needs = [this](RunMode mode) { return check_mode_needs(mode); };
    steps.compare_not_run = [this] { return compare_not_run(); };
    // progress_ must exist before any comparison begins, since begin_compare_run dereferences it.
    progress_ = std::make_unique<WindowCompareProgress>(*window_);
    driver_ = std::make_unique<ModeDriver>(state_, ui_, *window_, driver_db_, handovers_, std::move(steps));
    review_ = std::make_unique<ReviewSession>(state_, db_, queries_, ui_, *window_);
    // This needs review_ to be built, so it comes after it.
    fill_review_handovers(handovers_, *review_);

    extract_record_ = std::make_unique<LoopExtractRecord>(*driver_);
    PatternWindowLinks links;
    // Hands the pattern window a null record while the extraction loop holds no image list.
    links.record = [this]() -> ExtractRecord* {
        return driver_->extraction_loop().image_records() ? extract_record_.get() : nullptr;
    };
    links.extract_number = [this] { return int(driver_->extraction_loop().run().extract_number); };
    links.extract_total = [this] { return int(driver_->extraction_loop().run().extract_total); };
    links.real_time = [this] { return window_->is_checked("optInField"); };
    links.combine = [this] { return window_->is_checked("chkComb"); };
    links.key_points.tools_folder = options_.executable_folder;
    // Installed last because it takes the filled handovers_ and links whose lambdas reach driver_
    // and window_.
    pattern_window_ = install_pattern_window(
        window_.get(), state_, pattern_, ui_, handovers_, std::move(links),
        // q_vcheck_item takes the animal ID or the cell, as "combine" chose at set-up.
        [this](const QString&, const QString& key) { review_->controller().open_work_list_for_item(key); });
}

// Clears the end hook so the UI port cannot call into a destroyed Program.
Program::~Program() { ui_.set_end_hook({}); }

void Program::apply_pending_merges() {
    // Merges are recorded in the database; without one open there is nothing to write.
    if (!db_.is_open()) return;
    if (handovers_.apply_id_merges) {
        handovers_.apply_id_merges();
    } else if (state_.merge_count > 0) {
        ui_.message(QStringLiteral("%1 confirmed matches could not be written to the database: this build cannot "
                                   "apply identity merges.")
                        .arg(state_.merge_count),
                    MsgButtons::Ok, MsgIcon::Critical);
    }
}

void Program::apply_merges_left_in_database() {
    // Once per opened database: merges recorded by a run that ended without applying
    // them (killed, power cut) are written before anything reads the animal IDs.
    if (!db_.is_open() || !handovers_.apply_id_merges || merges_checked_generation_ == db_.generation()) return;
    merges_checked_generation_ = db_.generation();
    apply_pending_merges();
}

QString Program::open_database_and_aspects() {
    const FolderBoxes boxes{window_->caption("txtFoldersPath"), window_->caption("txtNewpics"),
                            window_->caption("txtDatabase")};
    const OpenDatabaseResult r = tavrin::open_database_and_aspects(boxes, state_, db_);
    // An opening error is returned first. Otherwise leftover merges are applied before checking
    // whether a database is actually open.
    if (!r.error.isEmpty()) return r.error;
    apply_merges_left_in_database();
    // An empty result means a database is open; without one, the message names the database box's
    // text.
    if (!r.opened || !db_.is_open()) return no_database_message(boxes.database);
    return {};
}

QString Program::write_folders_file() {
    // The file is always written to the preferred place, even when it was read from the other one.
    const QString path = folders_file_path(options_.executable_folder, options_.configuration_folder);
    const std::optional<QString> error = tavrin::write_folders_file(path, state_.folders);
    // No error message maps to an empty string, which the press steps take as success.
    return error.value_or(QString());
}

QString Program::read_settings_file() {
    // The settings file is read from the data folder; an empty result means it was read.
    return tavrin::read_settings_file(state_.settings, state_.folders.data_folder).value_or(QString());
}

QString Program::read_aspect_row(const QString& aspect) {
    return tavrin::read_aspect_row(queries_, aspect, state_.settings).value_or(QString());
}

// Outside programs are checked first, so a mode that lacks a tool fails before any work folder is
// made.
QString Program::check_mode_needs(RunMode mode) {
    const QStringList needed =
        outside_programs_needed(mode, state_.algy_letters, window_->is_checked("chkPreviousTest"));
    if (QString e = missing_programs_message(missing_outside_programs(needed, options_.executable_folder));
        !e.isEmpty())
        return e;
    // Review writes only to the database; every other mode writes work files.
    return mode == RunMode::VisualConfirm ? QString() : make_work_folder(state_.folders.data_folder);
}

void Program::wire_handovers() {
    // Each later subsystem fills its slots here as it is built; an empty slot is
    // reported where a mode reaches it.
    handovers_.calc_dot_wavelet = [this] {
        const Settings& s = state_.settings;
        calc_dot_wavelet(pattern_.fft, pattern_.bank, s.from_r, s.to_r, s.step_r);
    };
    handovers_.calc_stripe_wavelet = [this] {
        const Settings& s = state_.settings;
        calc_stripe_wavelet(pattern_.fft, pattern_.bank, s.from_r, s.to_r, s.step_r, s.from_theta_deg,
                            s.to_theta_deg, s.step_theta_deg, s.sigmax_ratio, s.sigmay);
    };
    handovers_.edge_distance_map = [this] { edge_distance_map(state_); };
    handovers_.run_test_ranking = [this] {
        TestRunComparisons comparisons = test_run_comparisons(handovers_);
        // The test ranking asks Program why a comparison did not run, which covers both an open
        // run and one already ended.
        comparisons.not_run = [this] { return compare_not_run(); };
        run_test_ranking_on_window(*window_, state_, ui_, db_, queries_, std::move(comparisons));
    };

    // Callbacks for the extraction window: the current image row or null, the screen size from the
    // options when given (else the window's screen), and the main window.
    handovers_.extraction_window = workbench::extraction_window_entry(
        workbench_, ui_, queries_,
        [this]() -> ImageRecord* {
            auto* records = driver_->extraction_loop().image_records();
            return records ? records->current() : nullptr;
        },
        [this] { return options_.screen_pixels.value_or(window_->screen()->size()); },
        [this]() -> QWidget* { return window_.get(); });

    handovers_.begin_compare_run = [this] {
        // Cleared so that an earlier run's reason is not reported for this one.
        last_not_run_.clear();
        compare_run_ = std::make_unique<CompareRun>(state_, ui_, *progress_, db_, queries_, compare_options());
    };
    handovers_.end_compare_run = [this] {
        // The reason is kept before the run is dropped, because the press asks for it after its
        // drivers have run.
        if (compare_run_) last_not_run_ = compare_run_->not_run_reason();
        compare_run_.reset();
    };
    // The pairscanx that Start checked for: the one in the executable's folder.
    handovers_.compare_old_style = [this] {
        // kOldStyleProgram is looked up in the executable's folder, the same place
        // check_mode_needs looked for it.
        compare_old_style(compare_run(), QDir(options_.executable_folder).filePath(kOldStyleProgram));
    };
    handovers_.compare_new_style = [this] { compare_new_style(compare_run()); };
    handovers_.compare_legcodes = [this] { compare_legcodes(compare_run()); };
    handovers_.compare_sift_keys = [this] { compare_sift_keys(compare_run()); };
    handovers_.ChangePtoV = [this] { change_p_to_v(compare_run()); };
}

QString Program::compare_not_run() const {
    // While a run is open this gives its live reason; after it closes, the reason kept by
    // end_compare_run.
    return compare_run_ ? compare_run_->not_run_reason() : last_not_run_;
}

CompareRun& Program::compare_run() {
    // A driver called outside a begin/end pair starts a run here; that run lasts until
    // end_compare_run.
    if (!compare_run_) handovers_.begin_compare_run();
    return *compare_run_;
}

// The options are read from the window each time a run begins, so changes made between presses
// take effect.
CompareOptions Program::compare_options() const {
    CompareOptions o;
    o.batch_size_text = window_->caption("txtNumPend");
    o.multi_core = window_->is_checked("chkMultiCore");
    o.multi_core_aspect = window_->selected_item("cmbAspect");
    o.multi_core_side = window_->selected_item("cmbSide");
    o.real_time = window_->is_checked("optInField");
    // Real-time ident. compares the picture whose extract was just saved: the current
    // row of the extraction list.
    if (o.real_time) {
        // At the end of the list, or without a list, current_cell is left unset.
        if (ImageRecords* records = driver_->extraction_loop().image_records(); records && !records->at_end())
            o.current_cell = records->cell();
    }
    o.standardise = window_->is_checked("chkStan");
    o.prior_text = window_->caption("txtPm");
    o.threads = options_.compare_threads;
    o.work_folder = work_folder_of(state_.folders.data_folder);
    return o;
}

}  // namespace tavrin
