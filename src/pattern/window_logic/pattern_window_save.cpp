// "Save extract" and what follows it in real-time identification.
#include "pattern/extract_file_saver.h"
#include "pattern_window.h"
#include "scoped_flag.h"
#include "shared/shared_state.h"
#include "shared/ui_port.h"
#include "shared/work_folder.h"

namespace tavrin {

void PatternWindow::cmdSaveExtract_click() {
    if (busy()) return;
    save_extract();
}

void PatternWindow::save_extract() {
    // The button goes first, so no second save starts while this one lets events in.
    view_.set_visible("cmdSaveExtract", false);
    ExtractRecord* record = links_.record ? links_.record() : nullptr;
    if (!record) {
        ui_.message(QStringLiteral("There is no picture to save the extract of."), MsgButtons::Ok,
                    MsgIcon::Exclamation);
        view_.set_visible("cmdStart", true);
        return;
    }
    // Events let in by the key-point generator and the comparisons change nothing here.
    ScopedFlag saving(saving_);
    ExtractFileJob job;
    job.cell = record->cell();
    job.counted_spots = tools_open_ ? limit_value_ : 0;
    job.dilation = dilation_ ? &*dilation_ : nullptr;
    job.key_points = links_.key_points;
    if (job.key_points.work_folder.isEmpty()) job.key_points.work_folder = work_folder_of(state_.folders.data_folder);
    if (save_extract_files(state_, job, ui_) != SaveOutcome::Saved) {
        // The operator has been told why. With the spot tools open the extract can be
        // mended and saved again; otherwise the picture keeps its "E" and Start moves on.
        view_.set_visible(tools_open_ ? "cmdSaveExtract" : "cmdStart", true);
        return;
    }
    record->store_automatch(QStringLiteral("P"));
    tools_open_ = false;  // the saved spots are final: later clicks change nothing
    view_.set_visible("cmdStart", true);
    if (links_.real_time && links_.real_time()) real_time_follow_on(*record);
}

void PatternWindow::real_time_follow_on(ExtractRecord& record) {
    view_.hide({"picExtract", "picProcess", "picShapes", "lblExtract", "lblPic2", "lblPic3", "hscFilter", "lblFilter",
                "hscLimitSpots", "hscAvgDepth", "lblNumberSpots", "cmdToggleSpots", "cmdSeed", "lblNumberSeeds",
                "cmdSaveExtract", "cmdStart", "chkCrop"});
    view_.show({"lblProgress", "ProgressBar1"});

    const RealTimeSteps& steps = links_.real_time_steps;
    const AlgyLetters& letters = state_.algy_letters;
    if (steps.begin_compare_run) run_step(steps.begin_compare_run, {});
    if (letters.old_style()) run_step(steps.compare_old_style, QStringLiteral("the old-style comparison"));
    if (letters.new_style()) run_step(steps.compare_new_style, QStringLiteral("the new-style comparison"));
    if (letters.legcodes()) run_step(steps.compare_legcodes, QStringLiteral("the leg-code comparison"));
    if (letters.key_points()) run_step(steps.compare_sift_keys, QStringLiteral("the key-point comparison"));
    run_step(steps.ChangePtoV, QStringLiteral("the hand-over to visual confirmation (ChangePtoV)"));
    if (steps.end_compare_run) run_step(steps.end_compare_run, {});

    const bool combine = links_.combine && links_.combine();
    const QString id = record.id();
    if (combine) {
        // The animal's next picture is extracted before its review.
        const std::optional<QString> next = record.next_id();
        if (next && *next == id) {
            view_.set_visible("cmdStart", true);
            return;
        }
    }

    view_.show({"picPendImage", "picLibImage(0)", "lblPendImage", "lblLibImage", "lblWhichExtract", "vscAnimList",
                "vscPendList", "cmdSetupChoice", "cmdMoreLibPics", "cmdMatch", "cmdMoveOn", "cmdMoveBack"});
    state_.match_word = QStringLiteral("unmatched");
    if (!steps.open_vcheck_item) missing(QStringLiteral("the review's work list (q_vcheck_item)"));
    if (combine) {
        steps.open_vcheck_item(QStringLiteral("pID"), id);
    } else {
        steps.open_vcheck_item(QStringLiteral("pCell"), record.cell());
    }
    run_step(steps.vcheck, QStringLiteral("visual confirmation (vcheck)"));
}

void PatternWindow::run_step(const RealTimeSteps::Step& step, const QString& piece) {
    if (!step) missing(piece);
    step();
    // A step that ended the program inside a nested event loop returns here; nothing
    // further may run.
    if (ui_.ended()) throw ProgramEnded{};
}

}  // namespace tavrin
