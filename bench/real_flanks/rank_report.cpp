/*
 * Turns one score table into rank rates and score summaries. rank_report keeps each candidate
 * animal's best score per query, ranks the query's own animal among them, and adds every scored
 * pair to the same-animal or different-animal sums. print_report prints the result. pictures must
 * follow the table's row order and hold at least t.n entries.
 */
#include "rank_report.h"

#include <cmath>
#include <cstdio>
#include <QHash>

namespace tavrin::bench {

namespace {

// One pass of count, sum and sum of squares: 1, 2, 3 give s 6 and ss 14, so mean 2 and sd sqrt((14
// - 12) / 2) = 1. The max with 0 keeps rounding out of sqrt, and a single value leaves sd 0.
struct Running {
    long n = 0;
    double s = 0, ss = 0;
    void add(double v) { ++n, s += v, ss += v * v; }
    MeanSd result() const {
        MeanSd m;
        m.n = n;
        if (n > 0) m.mean = s / double(n);
        if (n > 1) m.sd = std::sqrt(std::max(0.0, (ss - s * s / double(n)) / double(n - 1)));
        return m;
    }
};

// Returns 0 when of is 0, so an empty group prints 0.0 % instead of dividing by zero.
double percent(int hits, int of) { return of > 0 ? 100.0 * hits / of : 0; }

}  // namespace

RankReport rank_report(const ScoreTable& t, const std::vector<FlankPicture>& pictures) {
    RankReport r;
    Running same, different;
    for (int q = 0; q < t.n; ++q) {
        QHash<QString, double> best;  // ID -> best score
        for (int c = 0; c < t.n; ++c) {
            if (c == q) continue;
            ++r.pairs;
            const double v = t.at(q, c);
            if (std::isnan(v)) {
                ++r.without_score;
                continue;
            }
            const QString& id = pictures[size_t(c)].id;
            (id == pictures[size_t(q)].id ? same : different).add(v);
            auto it = best.find(id);
            if (it == best.end()) best.insert(id, v);
            else if (v > *it) *it = v;
        }
        const FlankPicture& p = pictures[size_t(q)];
        const bool good = p.quality == QLatin1String("good");
        ++r.queries;
        if (good) ++r.good_queries;
        auto& by_quality = r.rank1_by_quality[p.quality];
        ++by_quality.second;
        const auto own = best.constFind(p.id);
        // The own animal has no scored candidate, either because no other extract of it exists or
        // because all are NaN, so the query counts but hits no rank.
        if (own == best.constEnd()) continue;
        // Own best 0.8, B 0.8 and C 0.9 give rank 3, because the tie counts against the query.
        int rank = 1;
        for (auto it = best.constBegin(); it != best.constEnd(); ++it)
            if (it.key() != p.id && it.value() >= *own) ++rank;
        if (rank == 1) ++r.rank1, good ? ++r.good_rank1 : 0, ++by_quality.first;
        if (rank <= 5) ++r.rank5, good ? ++r.good_rank5 : 0;
    }
    r.same = same.result();
    r.different = different.result();
    return r;
}

void print_report(const ScoreTable& t, const RankReport& r, bool by_quality) {
    std::printf("%s\n", t.name.toUtf8().constData());
    std::printf("  rank-1 %5.1f %% all, %5.1f %% good   rank-5 %5.1f %% all, %5.1f %% good   (%d queries, %d good)\n",
                percent(r.rank1, r.queries), percent(r.good_rank1, r.good_queries), percent(r.rank5, r.queries),
                percent(r.good_rank5, r.good_queries), r.queries, r.good_queries);
    if (by_quality) {
        std::printf("  rank-1 by quality:");
        for (const auto& [quality, hits] : r.rank1_by_quality)
            std::printf(" %s %.1f %% (%d/%d)", quality.toUtf8().constData(), percent(hits.first, hits.second),
                        hits.first, hits.second);
        std::printf("\n");
    }
    std::printf("  pairs without a score %ld of %ld", r.without_score, r.pairs);
    // Tables from standardised_combination keep calls at 0, so they print no throughput.
    if (t.calls > 0 && t.seconds > 0) std::printf("; %.0f pairs/s (%ld comparator calls, %.2f s CPU)", t.calls / t.seconds, t.calls, t.seconds);
    std::printf("\n  same animal  mean %.4f sd %.4f (n %ld)   different animals  mean %.4f sd %.4f (n %ld)\n",
                r.same.mean, r.same.sd, r.same.n, r.different.mean, r.different.sd, r.different.n);
}

}  // namespace tavrin::bench
