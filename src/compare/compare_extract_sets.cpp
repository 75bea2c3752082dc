/*
 * Scores every ordered pair of two extract sets with one of two outside comparators and hands each
 * pair that earns a score to a writer. score_pair calls the comparator chosen by comparator_kind,
 * and pair_line_score turns its status and two scores into a line value or none.
 * compare_extract_sets drives the pairs either on worker threads or in a plain double loop. Both
 * paths write lines in the same order: A extract outer, B extract inner.
 */
#include "compare/compare_extract_sets.h"

#include <algorithm>
#include <vector>
#include "outside/dotvane/comparison_scope.h"
#include "outside/dotvane/n_fiducial_dots.h"
#include "outside/strivex/n_fiducial_stripe.h"

namespace tavrin {

namespace {
// Pairs a worker takes at a time: consecutive pairs share their A extract, whose
// comparator work the worker's caches keep.
constexpr size_t kPairsPerPiece = 16;
}  // namespace

// Only the two stripe patterns with all_green false get Stripes; every other pattern, an empty one
// included, gets Dots.
ComparatorKind comparator_kind(const QString& pattern, bool all_green) {
    const bool stripes = pattern == QLatin1String("black_stripe") || pattern == QLatin1String("white_stripe");
    return stripes && !all_green ? ComparatorKind::Stripes : ComparatorKind::Dots;
}

// Example: with both letters set, score1 -1 and score2 0.7 give 0.7. Score1 -0.5 gives -0.5, since
// -0.5 is above -1 and score 1 is tried first.
std::optional<double> pair_line_score(const PairLineRule& rule, bool compared, double score1, double score2) {
    if (!compared) return std::nullopt;
    if (rule.corr_letter_set && score1 > -1) return score1;
    if (rule.spot_letter_set && score2 > 0) return score2;
    return std::nullopt;
}

PairScores score_pair(const ComparatorExtract& a, const ComparatorExtract& b, ComparatorKind kind) {
    PairScores s;
    Long status;
    if (kind == ComparatorKind::Stripes) {
        status = N_FIDUCIAL_STRIPE(a.block_means.data(), a.spot_scores.data(), a.spot_rows.data(), a.spot_cols.data(),
                                   a.spot_types.data(), &a.spot_count, b.block_means.data(), b.spot_scores.data(),
                                   b.spot_rows.data(), b.spot_cols.data(), b.spot_types.data(), &b.spot_count,
                                   a.seeds.data(), &a.seed_count, b.top_map.data(), b.bot_map.data(), &s.score1,
                                   &s.score2);
    } else {
        // The dots comparator fills only score1, so score2 stays 0 and a dot pair can get a line
        // only through the correlation letter.
        status = N_FIDUCIAL_DOTS(a.block_means.data(), a.spot_scores.data(), a.spot_rows.data(), a.spot_cols.data(),
                                 &a.spot_count, b.block_means.data(), b.spot_scores.data(), b.spot_rows.data(),
                                 b.spot_cols.data(), &b.spot_count, a.seeds.data(), &a.seed_count, b.top_map.data(),
                                 &s.score1);
    }
    // Any status other than kCompared counts as failure, whatever the score fields hold.
    s.compared = status == fiducial::kCompared;
    return s;
}

void compare_extract_sets(const ExtractSet& a, const ExtractSet& b, ComparatorKind kind, const PairLineRule& rule,
                          const PairLineWriter& write, const EachExtractHook& each_a, PairWorkers* workers) {
    const int n_a = a.n_files();
    // Threads are used only with more than one thread and two non-empty sets; otherwise control
    // falls through to the serial loop below.
    if (workers && workers->threads() > 1 && n_a > 0 && b.n_files() > 0) {
        const size_t n_b = size_t(b.n_files());
        const size_t total = size_t(n_a) * n_b;
        // One slot per pair at p = (j-1)*n_b + (k-1), so workers fill disjoint slots. Example:
        // with n_b 3, p 7 is j 3, k 2.
        std::vector<std::optional<double>> line(total);
        workers->run(
            total, kPairsPerPiece,
            [&](size_t begin, size_t end) {
                const fiducial::ComparisonScope unchanged;  // the sets stay as they are while they are compared
                for (size_t p = begin; p < end; ++p) {
                    const int j = int(p / n_b) + 1, k = int(p % n_b) + 1;
                    // A skipped pair leaves its slot empty, so no line is written for it.
                    if (b.filename(k) == a.filename(j)) continue;
                    const PairScores s = score_pair(a.extract(j), b.extract(k), kind);
                    line[p] = pair_line_score(rule, s.compared, s.score1, s.score2);
                }
            },
            [&](size_t done) {
                // done / n_b + 1 is the A extract the scoring has reached. It is capped at n_a
                // because once every pair is done it would be n_a + 1.
                if (each_a) each_a(int(std::min(size_t(n_a), done / n_b + 1)), n_a);
            });
        // Lines are written on the calling thread only after all pieces finish, so `write` is
        // never called from a worker.
        for (size_t p = 0; p < total; ++p)
            if (line[p]) write(a.filename(int(p / n_b) + 1), b.filename(int(p % n_b) + 1), *line[p]);
        return;
    }
    // The sets stay as they are while they are compared (events handled in each_a do
    // not change them): the comparators' caches check each extract once for the lot.
    const fiducial::ComparisonScope unchanged;
    // Extracts are numbered from 1 to n_files inclusive.
    for (int j = 1; j <= n_a; ++j) {
        if (each_a) each_a(j, n_a);
        const QString& name_a = a.filename(j);
        const ComparatorExtract& ea = a.extract(j);
        for (int k = 1; k <= b.n_files(); ++k) {
            if (b.filename(k) == name_a) continue;
            const PairScores s = score_pair(ea, b.extract(k), kind);
            if (const auto score = pair_line_score(rule, s.compared, s.score1, s.score2)) write(name_a, b.filename(k), *score);
        }
    }
}

}  // namespace tavrin
