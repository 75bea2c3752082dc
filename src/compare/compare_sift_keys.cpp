/*
 * Scores key-point extracts pairwise inside the batch comparison frame: compare_sift_keys hands
 * run_compare_frame the Sift FrameSpec and a SiftStep, and SiftStep::compare handles one pending
 * batch of an aspect and side. The step loads the batch's key files and compares them with each
 * other, then loads the library batch by batch and compares the pending set with each library
 * batch. match_sift_sets scores a block's pairs on the run's worker threads into a vector indexed
 * by pair, then writes the lines in pair order, so the file's order does not depend on thread
 * timing. Unreadable files and matcher failures from every block are gathered into one closing
 * message.
 */
#include "compare/compare_sift_keys.h"

#include <algorithm>
#include "outside/rankmill/prepared_matches.h"

namespace tavrin {

// The CompSift letter serves both as the frame's letter and as its only distribution letter.
FrameSpec sift_frame_spec(const QString& compsift_letter) {
    FrameSpec spec;
    spec.letter = compsift_letter;
    spec.distribution_letters = {compsift_letter};
    spec.first_caption = QStringLiteral("Sift: adding new distribution records");
    spec.end_caption = QStringLiteral("completed all Sift comparisons");
    spec.end_beeps = 1;
    spec.lateral_any_case = true;
    spec.aspect_state = FrameSpec::AspectState::PatternAndCellType;
    return spec;
}

// Worked: s = 1 gives 1 / (1 / 1.1 + 1) = 1.1 / 2.1 ≈ 0.524, and s = 9 gives 9.1 / 10.1 ≈ 0.901.
double sift_line_score(double s) { return 1.0 / (1.0 / (s + 0.1) + 1.0); }

SiftMatchCounts match_sift_sets(CompareRun& run, const SiftKeySet& set1, const SiftKeySet& set2, SiftBlock block,
                                ResultsFileWriter& results, const SiftMatchConstants& constants) {
    SiftMatchCounts counts;
    const bool pp = block == SiftBlock::PendingPending;
    const size_t n1 = set1.extracts.size(), n2 = set2.extracts.size();
    // In a pending-pending block the last extract of set 1 has no later partner, so the rows stop
    // one short: with 4 extracts only rows 0 to 2 are scored, and a single extract gives last = 0
    // and nothing to do.
    const size_t last = pp ? (n1 > 0 ? n1 - 1 : 0) : n1;
    if (last == 0 || n2 == 0) return counts;
    const rankmill::VoteParams params{int(constants.orient_bins), double(constants.row_bin),
                                      double(constants.col_bin), constants.scale_bin, constants.identity_tol};

    // Every pair of the block by its index i * n2 + j; scored on the workers, written
    // afterwards in pair order.
    enum class Outcome : unsigned char { Skipped, Failed, Scored };
    struct Pair {
        Outcome outcome = Outcome::Skipped;
        double score = 0;
    };
    // Pair p holds set-1 row p / n2 and set-2 column p % n2. A pair left Skipped, such as the
    // lower triangle of a PendingPending block or two equal names, writes no line and adds to no
    // count.
    std::vector<Pair> pairs(last * n2);
    auto score = [&](size_t begin, size_t end) {
        for (size_t p = begin; p < end; ++p) {
            const size_t i = p / n2, j = p % n2;
            if (pp && j <= i) continue;
            const SiftExtract& a = set1.extracts[i];
            const SiftExtract& b = set2.extracts[j];
            if (a.name == b.name) continue;
            // Fewer key points first; on equal counts the second extract goes first.
            const SiftExtract& x = a.count < b.count ? a : b;
            const SiftExtract& y = a.count < b.count ? b : a;
            double s = 0;
            const Long status = rankmill::listmatches_prepared(x.keys, y.keys, params, s);
            // A nonzero status, or a score not above -0.1, counts as a failure; a NaN score is
            // included, since the comparison is false for it.
            pairs[p] = status != 0 || !(s > -0.1) ? Pair{Outcome::Failed, 0} : Pair{Outcome::Scored, s};
        }
    };
    run.workers().run(pairs.size(), n2 < 16 ? n2 : 16, score, [&](size_t done) {
        // Progress is the set-1 row reached: with n1 = 10, n2 = 20 and done = 45 it is min(10, 2 +
        // 1) / 10 = 0.3.
        run.progress.set_progress(double(std::min(n1, done / n2 + 1)) / double(n1));
        run.ui.pump_events();
    });

    // Lines are written only after the workers' run has returned, in pair order, so a block's
    // lines keep the same order whatever the thread timing.
    for (size_t p = 0; p < pairs.size(); ++p) {
        if (pairs[p].outcome == Outcome::Failed) ++counts.failed;
        if (pairs[p].outcome != Outcome::Scored) continue;
        results.write_pair(set1.extracts[p / n2].name, set2.extracts[p % n2].name, sift_line_score(pairs[p].score));
        ++counts.pairs;
    }
    return counts;
}

void SiftStep::compare(StepInput& in) {
    CompareRun& run = in.run;
    const QString& aspect = in.loop.loop_aspect;
    const QString& side = in.loop.loop_side;
    const QString& data_folder = run.state.folders.data_folder;
    const QString& letter = run.state.algy_letters.compsift;

    SiftKeySet pending;
    const auto pump = [&run] { run.ui.pump_events(); };
    // looked_at is how far into in.pending the fill went. It passes batch_size when cells without
    // key files were replaced by later ones.
    const size_t looked_at = FillArraysSift(in.pending, 0, in.batch_size, data_folder, pending, &run.workers(), pump);
    // Cells past the batch that stood in for ones without key files are compared too:
    // they get their distribution rows and move on with the batch.
    for (size_t k = size_t(in.batch_size); k < looked_at; ++k) {
        // Each loaded extract is tested against cell k, so only cells whose keys were actually
        // loaded get a row and are marked as compared.
        for (const SiftExtract& e : pending.extracts)
            if (e.name == in.pending[k]) {
                run.queries.ensure_distribution_row(e.name + QLatin1Char('.') + letter);
                in.mark_compared(e.name);
            }
    }
    const qsizetype n = qsizetype(pending.extracts.size());
    SiftMatchCounts counts;
    std::vector<QString> unreadable = pending.unreadable;

    // A single pending extract has no partner in its own batch, so the pending-pending header and
    // block are written only for two or more.
    if (n > 1) {
        run.progress.set_caption(QStringLiteral("CompSift of %1 Sift %2 %3 side extracts with each other")
                                     .arg(n)
                                     .arg(aspect, side));
        in.results->write_header(ResultsBlock::PendingPending);
        const SiftMatchCounts c = match_sift_sets(run, pending, pending, SiftBlock::PendingPending, *in.results);
        counts.pairs += c.pairs;
        counts.failed += c.failed;
    }

    const std::vector<QString> library = in.library_cells();
    size_t next = 0;
    SiftKeySet lib;
    // next is where the following fill starts. Each pass reuses lib through recycle() and loads up
    // to kSiftLibraryBatch library cells; batch numbers the captions from 1.
    for (int batch = 1; next < library.size(); ++batch) {
        lib.recycle();
        next = FillArraysSift(library, next, kSiftLibraryBatch, data_folder, lib, &run.workers(), pump);
        unreadable.insert(unreadable.end(), lib.unreadable.begin(), lib.unreadable.end());
        if (n == 1)
            run.progress.set_caption(QStringLiteral("compSift of new extract with batch %1 of library extracts").arg(batch));
        else
            run.progress.set_caption(QStringLiteral("compSift of %1 new %2 %3 side extracts with batch %4 of library "
                                                    "extracts")
                                         .arg(n)
                                         .arg(aspect, side)
                                         .arg(batch));
        in.results->write_header(ResultsBlock::PendingLibrary);
        const SiftMatchCounts c = match_sift_sets(run, pending, lib, SiftBlock::PendingLibrary, *in.results);
        counts.pairs += c.pairs;
        counts.failed += c.failed;
    }

    // Both kinds of loss from every block go into one message for the call, and it names only the
    // first unreadable file.
    if (!unreadable.empty() || counts.failed > 0) {
        QString text = QStringLiteral("Key-point comparison of aspect %1, side %2:").arg(aspect, side);
        if (!unreadable.empty())
            text += QStringLiteral(" %1 key file(s) could not be read and were left out, the first being %2.")
                        .arg(unreadable.size())
                        .arg(unreadable.front());
        if (counts.failed > 0)
            text += QStringLiteral(" The matcher failed on %1 pair(s); they have no score.").arg(counts.failed);
        run.ui.message(text, MsgButtons::Ok, MsgIcon::Exclamation);
    }
}

// Runs the comparison frame over the loaded aspects, with the Sift spec and this SiftStep as its
// comparison.
void compare_sift_keys(CompareRun& run) {
    SiftStep step;
    run_compare_frame(run, sift_frame_spec(run.state.algy_letters.compsift), loaded_aspects(run.state), step);
}

}  // namespace tavrin
