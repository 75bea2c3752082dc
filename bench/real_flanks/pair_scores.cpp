/*
 * Fills n by n score tables, one per comparison, with NaN marking a pair that has no score. The
 * new-style comparison runs once per ordered pair, and each call feeds both the score 1 and score
 * 2 tables, so the two share a call count and time. Old-style and key-point scores go through
 * fill_unordered, which scores each unordered pair once and mirrors it into both cells. Each table
 * keeps its comparator calls and their CPU seconds for the report.
 */
#include "pair_scores.h"

#include <array>
#include <cmath>
#include <limits>
#include "compare/compare_extract_sets.h"
#include "compare/compare_sift_keys.h"
#include "cpu_clock.h"
#include "outside/rankmill/prepared_matches.h"

namespace tavrin::bench {

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// Every cell starts as NaN, including the diagonal, which nothing writes.
ScoreTable empty_table(const QString& name, int n) {
    ScoreTable t;
    t.name = name;
    t.n = n;
    t.score.assign(size_t(n) * size_t(n), kNone);
    return t;
}

// n extracts make n(n-1)/2 calls; for example, 10 extracts give 45 calls and 90 filled cells.
template <class Score>
void fill_unordered(ScoreTable& t, Score score) {
    const double start = cpu_seconds();
    for (int a = 0; a < t.n; ++a)
        for (int b = a + 1; b < t.n; ++b) {
            const double v = score(a, b);
            t.score[size_t(a) * size_t(t.n) + size_t(b)] = v;
            t.score[size_t(b) * size_t(t.n) + size_t(a)] = v;
            ++t.calls;
        }
    t.seconds = cpu_seconds() - start;
}

}  // namespace

void new_style_tables(const FlankFeatures& f, ScoreTable& score1, ScoreTable& score2) {
    const int n = f.compnew.n_files();
    score1 = empty_table(QStringLiteral("new-style score 1"), n);
    score2 = empty_table(QStringLiteral("new-style score 2"), n);
    const ComparatorKind kind = f.two_maps ? ComparatorKind::Stripes : ComparatorKind::Dots;
    const double start = cpu_seconds();
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            if (a == b) continue;
            // compnew numbers its extracts from 1, hence the + 1.
            const PairScores s = score_pair(f.compnew.extract(a + 1), f.compnew.extract(b + 1), kind);
            // The line rules of each letter on its own (pair_line_score).
            if (s.compared && s.score1 > -1) score1.score[size_t(a) * size_t(n) + size_t(b)] = s.score1;
            if (s.compared && s.score2 > 0) score2.score[size_t(a) * size_t(n) + size_t(b)] = s.score2;
            // Counted once per ordered pair, so 10 extracts give 90 calls; score 2 copies this
            // count and the time.
            ++score1.calls;
        }
    score1.seconds = cpu_seconds() - start;
    score2.calls = score1.calls;
    score2.seconds = score1.seconds;
}

ScoreTable old_style_table(const FlankFeatures& f) {
    ScoreTable t = empty_table(QStringLiteral("old-style (pairscanx)"), int(f.grids.size()));
    fill_unordered(t, [&](int a, int b) {
        const double r = pairscanx::compare_grids(f.grids[size_t(a)], f.grids[size_t(b)], f.scan, f.pool_rows, f.pool_cols);
        return r == 0 ? kNone : r;  // 0: no shift overlapped enough
    });
    return t;
}

ScoreTable key_point_table(const FlankFeatures& f) {
    ScoreTable t = empty_table(QStringLiteral("key points (N_LISTMATCHES)"), int(f.keys.size()));
    const SiftMatchConstants c;
    const rankmill::VoteParams params{int(c.orient_bins), double(c.row_bin), double(c.col_bin), c.scale_bin,
                                      c.identity_tol};
    fill_unordered(t, [&](int a, int b) {
        const SiftExtract& ea = f.keys[size_t(a)];
        const SiftExtract& eb = f.keys[size_t(b)];
        // The extract with fewer key points goes first; on a tie, that is eb.
        const SiftExtract& x = ea.count < eb.count ? ea : eb;
        const SiftExtract& y = ea.count < eb.count ? eb : ea;
        double score = 0;
        const Long status = rankmill::listmatches_prepared(x.keys, y.keys, params, score);
        // A nonzero status or a score not above -0.1, NaN included, gives no line; otherwise
        // sift_line_score maps the raw score.
        return status != 0 || !(score > -0.1) ? kNone : sift_line_score(score);
    });
    return t;
}

}  // namespace tavrin::bench
