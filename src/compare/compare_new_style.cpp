/*
 * Runs the new-style comparison for each aspect and side. It loads the compnew extracts of the
 * pending batch into an ExtractSet, scores the pending extracts against each other, then reads the
 * library in sets of kLibraryBatch and scores each set both ways, pending against library and
 * library against pending. compare_new_style drives the frame over the loaded aspects, and
 * new_style_frame_spec chooses the results letter. Extract files that cannot be read are gathered
 * and reported once per set for the pending side and once for the whole library.
 */
#include "compare/compare_new_style.h"

#include "compare/compare_extract_sets.h"
#include "compare/fill_arrays.h"
#include "outside/dotvane/comparison_scope.h"
#include "pattern/compnew_file.h"
#include "pattern/extract_paths.h"

namespace tavrin {

namespace {

// A library batch matches the capacity of an extract set, so one fill_arrays call can fill a set.
constexpr int kLibraryBatch = kExtractSetCapacity;

QString number(size_t n) { return QString::number(qulonglong(n)); }

// One message per side for extract files that could not be used, so that an operator
// learns why some cells got no scores without a box per cell.
void report_unreadable(CompareRun& run, const ArrayFillResult& fill, const CompareLoop& loop) {
    // When every file was read, nothing is shown.
    if (fill.unreadable.empty()) return;
    run.ui.message(QStringLiteral("%1 compnew extract file(s) of %2 %3 could not be read and were left out of the "
                                  "comparison, the first for cell %4: %5")
                       .arg(number(fill.unreadable.size()), loop.loop_aspect, loop.loop_side, fill.unreadable.front(),
                            fill.first_error),
                   MsgButtons::Ok, MsgIcon::Exclamation);
}

}  // namespace

FrameSpec new_style_frame_spec(const QString& compnew_corr_letter, const QString& compnew_spot_letter) {
    FrameSpec spec;
    // The spot letter is used whenever the correlation letter is off, even if the spot letter is
    // off too.
    spec.letter = AlgyLetters::is_on(compnew_corr_letter) ? compnew_corr_letter : compnew_spot_letter;
    spec.distribution_letters = {compnew_corr_letter, compnew_spot_letter};
    spec.first_caption = QStringLiteral("newcell: adding new distribution records");
    spec.end_caption = QStringLiteral("completed all new-style comparisons");
    spec.end_beeps = 1;
    spec.skip_when_no_spots = true;
    spec.current_cell_only_in_real_time = true;
    spec.aspect_state = FrameSpec::AspectState::All;
    return spec;
}

void compare_new_style(CompareRun& run) {
    NewStyleStep step;
    run_compare_frame(run, new_style_frame_spec(run.state.algy_letters.compnew_corr, run.state.algy_letters.compnew_spot),
                      loaded_aspects(run.state), step);
}

void NewStyleStep::compare(StepInput& in) {
    CompareRun& run = in.run;
    const Settings& settings = run.state.settings;
    const CompareLoop& loop = in.loop;
    // A bad library name stops this aspect and side before anything is read or written, and the
    // failure message names them.
    if (const QString bad = library_name_error(settings.library_name); !bad.isEmpty()) {
        in.fail(bad + QStringLiteral(" Aspect %1, side %2 was not compared.").arg(loop.loop_aspect, loop.loop_side));
        return;
    }
    // The frame has set the loop aspect's pattern and all_green in the shared state.
    const ComparatorKind kind = comparator_kind(settings.pattern, settings.all_green);
    const FillSource source{run.state.folders.data_folder, settings.library_name,
                            is_two_map_pattern(settings.pattern, settings.all_green)};
    // The rule records which of the two letters are on; compare_extract_sets uses it to decide
    // which score lines to write.
    const PairLineRule rule{AlgyLetters::is_on(run.state.algy_letters.compnew_corr),
                            AlgyLetters::is_on(run.state.algy_letters.compnew_spot)};
    ResultsFileWriter& results = *in.results;
    // Captures the results writer by reference, which is enough because it is used only during
    // this call.
    const PairLineWriter write = [&results](const QString& a, const QString& b, double score) {
        results.write_pair(a, b, score);
    };
    // Called per extract with its index j of n, it moves the bar and keeps the window responsive.
    const EachExtractHook each = [&run](int j, int n) {
        run.progress.set_progress(double(j) / double(n));
        run.ui.pump_events();
    };

    // The pending set: the batch, with cells beyond it standing in for cells without a
    // file; those are compared too, so they move on with the batch.
    ExtractSet pending;
    // Fills the set from position 0 for up to batch_size cells. Only the cells whose files were
    // read are marked as compared, so unreadable cells are not marked.
    const ArrayFillResult pending_fill = fill_arrays(in.pending, 0, in.batch_size, source, pending, &run.workers());
    for (const QString& cell : pending_fill.read) in.mark_compared(cell);
    report_unreadable(run, pending_fill, loop);
    // n counts the extracts actually loaded, which can be fewer than the batch size.
    const int n = pending.n_files();
    const QString side_words = QStringLiteral(" new ") + loop.loop_aspect + QStringLiteral(" ") + loop.loop_side +
                               QStringLiteral(" side extracts");

    // A pending-pending block is written only when there are at least two extracts to pair.
    if (n > 1) {
        run.progress.set_caption(QStringLiteral("compnew of ") + QString::number(n) + side_words +
                                 QStringLiteral(" with each other"));
        results.write_header(ResultsBlock::PendingPending);
        compare_extract_sets(pending, pending, kind, rule, write, each, &run.workers());
    }

    const std::vector<QString> library_cells = in.library_cells();
    ExtractSet library;
    size_t position = 0;
    int b = 0;
    ArrayFillResult unreadable_library;
    // Each fill starts at position and returns in fill.next where the next batch begins. With an
    // empty library the loop never runs and no library headers are written.
    while (position < library_cells.size()) {
        ++b;
        const ArrayFillResult fill = fill_arrays(library_cells, position, kLibraryBatch, source, library, &run.workers());
        position = fill.next;
        for (const QString& cell : fill.unreadable) {
            // Only the first error met across all library batches is kept, to go with the single
            // report after the loop.
            if (unreadable_library.unreadable.empty()) unreadable_library.first_error = fill.first_error;
            unreadable_library.unreadable.push_back(cell);
        }
        const QString batch = QString::number(b);
        // Neither set changes until the next batch is read: the comparators' caches check
        // each extract once for both orders (a library extract is B in one, A in the other).
        const fiducial::ComparisonScope unchanged;
        // The wording changes when there is a single pending extract.
        run.progress.set_caption(n == 1 ? QStringLiteral("compnew of new extract with batch ") + batch +
                                              QStringLiteral(" of library extracts")
                                        : QStringLiteral("compnew of ") + QString::number(n) + side_words +
                                              QStringLiteral(" with batch ") + batch + QStringLiteral(" of library extracts"));
        // Both directions are written per batch, so every ordered pending-library pair is scored,
        // each direction under its own header.
        results.write_header(ResultsBlock::PendingLibrary);
        compare_extract_sets(pending, library, kind, rule, write, each, &run.workers());
        run.progress.set_caption(n == 1 ? QStringLiteral("compnew of batch ") + batch +
                                              QStringLiteral(" of library extracts with new extract")
                                        : QStringLiteral("compnew of batch ") + batch +
                                              QStringLiteral(" of library extracts with ") + QString::number(n) + side_words);
        results.write_header(ResultsBlock::LibraryPending);
        compare_extract_sets(library, pending, kind, rule, write, each, &run.workers());
    }
    // One message covers the unreadable files of all library batches.
    report_unreadable(run, unreadable_library, loop);
}

}  // namespace tavrin
