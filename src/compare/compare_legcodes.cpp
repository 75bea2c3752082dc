/*
 * Scores the leg codes of cells: for each batch, every pair of pending cells and then every
 * pending cell against every library cell, through legcode_score, with each score written as a
 * pair line under its own block header. compare_legcodes builds one aspect row, "LegCode" with
 * letter "LC", and passes it with a LegCodeStep to run_compare_frame, which calls compare for each
 * batch. Within one compare call a cell's codes come from the database only once, through a cache
 * keyed by cell name.
 */
#include "compare/compare_legcodes.h"

#include <QHash>
#include "compare/legcode_score.h"

namespace tavrin {

// There is a single distribution letter, the leg-code letter itself, and no aspect state is set.
// In real time the step is not narrowed to the current cell.
FrameSpec legcode_frame_spec(const QString& legcode_letter) {
    FrameSpec spec;
    spec.letter = legcode_letter;
    spec.distribution_letters = {legcode_letter};
    spec.first_caption = QStringLiteral("legcodes: adding new distribution records");
    spec.end_caption = QStringLiteral("completed all LegCode comparisons");
    spec.end_beeps = 1;
    spec.current_cell_only_in_real_time = false;
    spec.aspect_state = FrameSpec::AspectState::None;
    return spec;
}

void compare_legcodes(CompareRun& run) {
    AspectListRow row;
    row.aspect = QStringLiteral("LegCode");
    row.aspect_letter = QStringLiteral("LC");
    LegCodeStep step;
    run_compare_frame(run, legcode_frame_spec(run.state.algy_letters.legcode), {row}, step);
}

void LegCodeStep::compare(StepInput& in) {
    CompareRun& run = in.run;
    // Only the first batch_size pending cells take part. With 350 pending and a batch of 200,
    // cells 0 to 199 are compared; with a batch of 0 nothing is compared, but both headers are
    // still written.
    const std::vector<QString> pending(in.pending.begin(),
                                       in.pending.begin() + std::min(in.pending.size(), size_t(in.batch_size)));
    const std::vector<QString> library = in.library_cells();
    const unsigned char fix = run.state.settings.fixLegCode_value;

    // Maps each cell to its codes, already cut to at most kMaxLegCodes entries, for the length of
    // this call.
    QHash<QString, std::vector<QString>> cache;
    auto codes_of = [&](const QString& cell) -> const std::vector<QString>& {
        auto it = cache.constFind(cell);
        if (it != cache.constEnd()) return *it;
        std::vector<QString> codes = run.queries.codes_for_cell(cell);
        if (codes.size() > size_t(kMaxLegCodes)) codes.resize(size_t(kMaxLegCodes));
        // The returned reference points into the hash, so a later insert can move what it refers
        // to.
        return *cache.insert(cell, std::move(codes));
    };

    const size_t n = pending.size();
    const size_t m = library.size();
    const QString& aspect = in.loop.loop_aspect;
    run.progress.set_progress(0);
    // A caption is shown only when there is at least one pair to score.
    if (n > 1)
        run.progress.set_caption(QStringLiteral("comparison of %1 new %2  strings with each other").arg(n).arg(aspect));

    in.results->write_header(ResultsBlock::PendingPending);
    // Writing p + 1 < n keeps the loop from running when n is 0 or 1. For n = 3 the pairs are
    // (0,1), (0,2) and (1,2), and progress reads 1/2 and then 2/2.
    for (size_t p = 0; p + 1 < n; ++p) {
        run.progress.set_progress(double(p + 1) / double(n - 1));
        run.ui.pump_events();
        // This is a copy rather than a reference because the inner loop's codes_of calls may
        // insert into the cache and move stored vectors.
        const std::vector<QString> a = codes_of(pending[p]);
        for (size_t q = p + 1; q < n; ++q) {
            double score = legcode_score(fix, a, codes_of(pending[q]));
            // The double score is narrowed to float for the pair line.
            in.results->write_pair(pending[p], pending[q], float(score));
        }
    }

    in.results->write_header(ResultsBlock::PendingLibrary);
    run.progress.set_caption(
        QStringLiteral("comparison of %1 pending %2  strings with %3 library strings").arg(n).arg(aspect).arg(m));
    for (size_t p = 0; p < n; ++p) {
        // n is at least 1 here, so the division is defined; the last pending cell brings progress
        // to 1.
        run.progress.set_progress(double(p + 1) / double(n));
        run.ui.pump_events();
        const std::vector<QString> a = codes_of(pending[p]);
        for (size_t q = 0; q < m; ++q) {
            double score = legcode_score(fix, a, codes_of(library[q]));
            in.results->write_pair(pending[p], library[q], float(score));
        }
    }
}

}  // namespace tavrin
