/*
 * Runs the batch comparison loop shared by the drivers. For each loaded aspect up to "Skin" and
 * each of its sides, it takes the pending cells, settles left-over results files and records, and
 * opens a temporary results file. It then makes `distribution` rows for the batch, lets the step
 * compare, puts the finished file in place and takes it into the tables. StepInput carries the
 * batch to the step and gathers the cells compared; its fail holds them pending through the run.
 * Small parsers turn an aspect row's text into the shared settings.
 */
#include "compare/compare_frame.h"

#include <QFile>
#include <cmath>
#include "compare/carried_cells.h"
#include "compare/cell_directory.h"
#include "compare/earlier_record.h"
#include "compare/earlier_results.h"
#include "compare/finished_results.h"
#include "compare/results_intake.h"
#include "compare/results_temp.h"
#include "compare/write_turn.h"

namespace tavrin {

namespace {

// "true" or "false" in any case, and blank text, are read directly. Other text is true only when
// it parses as a nonzero number, so "2" is true and "yes" is false.
bool text_to_bool(const QString& text) {
    QString t = text.trimmed();
    if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0 || t.isEmpty()) return false;
    bool ok = false;
    double v = t.toDouble(&ok);
    return ok && v != 0;
}

// Example: " 2.5 " gives 2 and "3.5" gives 4. "40000", "inf" and "abc" all give 0, so 0 also
// stands for unreadable or outside 16-bit range.
Integer text_to_integer(const QString& text) {
    bool ok = false;
    double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return 0;
    v = std::nearbyint(v);  // halves to even
    if (v < -32768 || v > 32767) return 0;
    return Integer(v);
}

// PatternAndCellType sets two settings; All sets those two plus all_green and show_n_spots.
void set_aspect_state(SharedState& state, const AspectListRow& row, FrameSpec::AspectState which) {
    if (which == FrameSpec::AspectState::None) return;
    state.settings.pattern = row.pattern;
    state.settings.cell_type = row.cell_type;
    if (which == FrameSpec::AspectState::All) {
        state.settings.all_green = text_to_bool(row.all_green);
        state.settings.show_n_spots = text_to_integer(row.show_n_spots);
    }
}

void finish(CompareRun& run, const FrameSpec& spec) {
    // The drivers move the bar as each item begins: the end caption stands over a full bar.
    run.progress.set_progress(1);
    run.progress.set_caption(spec.end_caption);
    // A zero or negative end_beeps gives no beep.
    for (int i = 0; i < spec.end_beeps; ++i) run.ui.beep(0);
}

}  // namespace

std::vector<AspectListRow> loaded_aspects(const SharedState& state) {
    // The count is clamped to 0..kMaxAspects, so a negative count yields no rows and a large one
    // stops at the maximum.
    int n = std::clamp(state.aspect_count, 0, SharedState::kMaxAspects);
    return std::vector<AspectListRow>(state.aspect_list.begin(), state.aspect_list.begin() + n);
}

// Only exact "lateral" (or "Lateral" when asked) gives two sides; "LATERAL" gives "M".
std::vector<QString> sides_of(const AspectListRow& row, bool lateral_any_case) {
    if (row.cell_type == QLatin1String("lateral") || (lateral_any_case && row.cell_type == QLatin1String("Lateral")))
        return {QStringLiteral("L"), QStringLiteral("R")};
    return {QStringLiteral("M")};
}

bool is_safe_file_part(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1String("..")) && !name.contains(QChar(0));
}

std::vector<QString> StepInput::library_cells() const {
    return carried_cells(run, run.queries.library_cells(loop.loop_aspect_letter, loop.loop_side), CellSet::Library,
                         loop);
}

void StepInput::mark_compared(const QString& cell) {
    // A duplicate is ignored, so its `distribution` rows are made once. Here empty letters are
    // skipped, while the frame's batch rows test AlgyLetters::is_on.
    if (std::find(compared_.begin(), compared_.end(), cell) != compared_.end()) return;
    for (const QString& letter : distribution_letters_)
        if (!letter.isEmpty()) run.queries.ensure_distribution_row(cell + u'.' + letter);
    compared_.push_back(cell);
}

void StepInput::fail(const QString& why) {
    failed_ = true;
    // Extras marked past the batch are held pending too, but the count shown covers only the
    // batch: pending capped at batch_size, with a negative size counted as 0.
    for (const QString& cell : compared_) run.hold_pending(cell);
    const size_t n = std::min(pending.size(), size_t(std::max(batch_size, 0)));
    run.ui.message(why + QStringLiteral(" The %1 pending cell(s) of aspect %2, side %3 stay pending (\"P\") and are "
                                        "compared by the next comparison run.")
                             .arg(qulonglong(n))
                             .arg(loop.loop_aspect, loop.loop_side),
                   MsgButtons::Ok, MsgIcon::Exclamation);
}

void run_compare_frame(CompareRun& run, const FrameSpec& spec, const std::vector<AspectListRow>& aspects,
                       ComparisonStep& step) {
    SharedState& state = run.state;
    CompareLoop& loop = state.compare_loop;
    // An unclaimed press does nothing, not even a progress reset or the end caption.
    if (!run.claim_press()) return;
    run.progress.set_progress(0);

    // claim_press has stopped a press whose batch size is no number.
    const std::optional<int> batch = parse_batch_size(run.options.batch_size_text);

    for (const AspectListRow& row : aspects) {
        loop.loop_aspect = row.aspect;
        // loop_aspect is set before this test, so after the loop the state names "Skin" when that
        // row is reached.
        if (row.aspect == QLatin1String("Skin")) break;
        loop.loop_aspect_letter = row.aspect_letter;
        set_aspect_state(state, row, spec.aspect_state);

        for (const QString& side : sides_of(row, spec.lateral_any_case)) {
            loop.loop_side = side;
            // text_to_integer maps unreadable text to 0, so such a row is skipped as well.
            if (spec.skip_when_no_spots && text_to_integer(row.show_n_spots) == 0) continue;
            // A multi-core instance handles only the one aspect and side named in its options.
            if (run.options.multi_core &&
                (run.options.multi_core_aspect != loop.loop_aspect || run.options.multi_core_side != loop.loop_side))
                continue;

            const QString file_part = results_file_name(loop.loop_aspect, loop.loop_side, spec.letter);
            if (!is_safe_file_part(loop.loop_aspect) || !is_safe_file_part(spec.letter) ||
                !is_safe_file_part(file_part)) {
                run.ui.message(QStringLiteral("The results file name \"%1\" (aspect \"%2\") is not a usable file "
                                              "name; aspect %2, side %3 was not compared.")
                                   .arg(file_part, loop.loop_aspect, loop.loop_side),
                               MsgButtons::Ok, MsgIcon::Exclamation);
                // The side's cells are not marked compared, so ChangePtoV leaves them pending.
                continue;
            }
            const QString path = run.results_path(loop.loop_aspect, loop.loop_side, spec.letter);

            // A size above 0 compares a batch; 0 only takes in a file already at `path`.
            if (*batch > 0) {
                std::vector<QString> pending =
                    run.options.real_time && spec.current_cell_only_in_real_time
                        ? run.queries.pending_cell(loop.loop_aspect_letter, run.options.current_cell, loop.loop_side)
                        : run.queries.pending_cells(loop.loop_aspect_letter, loop.loop_side);
                if (pending.empty()) continue;  // nothing to compare, nothing to take in
                pending = carried_cells(run, std::move(pending), CellSet::Pending, loop);
                // carried_cells may have removed every cell, hence the second check.
                if (pending.empty()) continue;

                // A file that an earlier version may have cut off part way is set aside
                // (its cells are compared here); what that version took in is recorded.
                if (settle_left_results(run, loop.loop_aspect, loop.loop_side, spec.letter) == LeftResults::Whole) {
                    // A multi-core instance ends the program instead of deleting a whole file; the
                    // message asks for a batch-size-0 run to take it in.
                    if (run.options.multi_core) {
                        run.ui.message(QStringLiteral("previous ") + loop.loop_aspect + loop.loop_side + spec.letter +
                                           QStringLiteral(" comparison results exist - run 'batch compare' with "
                                                          "zero batch size"),
                                       MsgButtons::Ok);
                        run.ui.end_program();
                        return;
                    }
                    QFile::remove(path);
                }
                if (!settle_earlier_record(run, loop.loop_aspect, loop.loop_aspect_letter, loop.loop_side,
                                           spec.letter)) {
                    // The earlier record could not be settled, so the whole side stays pending.
                    for (const QString& cell : pending) run.hold_pending(cell);
                    continue;
                }
                // Scores go to the temporary file and reach `path` only after the step succeeds,
                // so a failed step never leaves a partial file under the real name.
                const QString temp_path = results_temp_path(path);

                std::unique_ptr<ResultsFileWriter> results;
                QString why = start_results_temp(temp_path);
                // When an outside program writes the file, only the temporary file is started, and
                // input.results stays null.
                if (why.isEmpty() && spec.opens_results_file) {
                    results = std::make_unique<ResultsFileWriter>(temp_path);
                    if (!results->is_open()) why = QStringLiteral("%1: %2").arg(temp_path, results->error_text());
                }
                if (!why.isEmpty()) {
                    QFile::remove(temp_path);
                    for (const QString& cell : pending) run.hold_pending(cell);
                    run.ui.message(QStringLiteral("The results file cannot be written (%1); aspect %2, side %3 was not "
                                                  "compared and its cells stay pending (\"P\").")
                                       .arg(why, loop.loop_aspect, loop.loop_side),
                                   MsgButtons::Ok, MsgIcon::Critical);
                    continue;
                }

                run.progress.set_caption(spec.first_caption);
                {
                    // Only the batch, capped by the pending count, gets rows here, all in one
                    // transaction; extras get theirs through mark_compared.
                    const size_t n = std::min(pending.size(), size_t(*batch));
                    WriteTurn tx(run.queries.project(), run.ui, run.progress);
                    for (size_t k = 0; k < n; ++k) {
                        for (const QString& letter : spec.distribution_letters)
                            if (AlgyLetters::is_on(letter)) run.queries.ensure_distribution_row(pending[k] + "." + letter);
                    }
                    tx.commit();
                }

                StepInput input(run, row, loop, *batch, std::move(pending), results.get(), temp_path,
                                spec.distribution_letters);
                step.compare(input);

                // A close error is reported only when the step has not already failed, so the
                // operator sees one message per side.
                if (results && !results->close() && !input.failed()) {
                    input.fail(QStringLiteral("Writing the results file %1 failed (%2); its scores for aspect %3, "
                                              "side %4 are not taken in.")
                                   .arg(temp_path, results->error_text(), loop.loop_aspect, loop.loop_side));
                }
                if (!input.failed()) {
                    if (const QString why = place_finished_results(run, temp_path, path); !why.isEmpty())
                        input.fail(QStringLiteral("The results file %1 could not be put in place (%2); its scores "
                                                  "for aspect %3, side %4 are not taken in.")
                                       .arg(path, why, loop.loop_aspect, loop.loop_side));
                }
                // A batch counts as compared only once its step has written every score:
                // cells of a failed step stay pending instead of reaching review unscored.
                if (input.failed()) {
                    // The continue skips the intake, so nothing of this side is taken in and
                    // `path` is not deleted.
                    QFile::remove(temp_path);
                    continue;
                }
                // These are what CompareRun::compared_cells later gives ChangePtoV.
                for (const QString& cell : input.compared()) run.mark_compared(cell);
                // The finished file stays at `path` for the batch-size-0 run.
                if (run.options.multi_core) continue;  // the run with batch size 0 takes it in
            }

            // Batch size 0: the file is an instance's, perhaps of an earlier version.
            if (*batch == 0 &&
                settle_left_results(run, loop.loop_aspect, loop.loop_side, spec.letter) == LeftResults::SetAside)
                continue;
            // Reached both after a single instance's batch and in a batch-size-0 run; the file is
            // deleted once it has been taken in.
            add_results_to_tables(run, loop.loop_aspect, loop.loop_side, spec.letter);
            QFile::remove(path);
        }
    }
    // The multi-core early return above skips this, so that run ends without the end caption or
    // beeps.
    finish(run, spec);
}

}  // namespace tavrin
