#pragma once
// Rank rates and score distributions of one score table over a folder's pictures.
#include <QString>
#include <map>
#include <vector>
#include "flank_folder.h"
#include "pair_scores.h"

namespace tavrin::bench {

struct MeanSd {
    long n = 0;
    double mean = 0, sd = 0;
};

struct RankReport {
    int queries = 0, good_queries = 0;
    int rank1 = 0, rank5 = 0, good_rank1 = 0, good_rank5 = 0;
    std::map<QString, std::pair<int, int>> rank1_by_quality;  // quality: hits, queries
    long pairs = 0, without_score = 0;  // ordered pairs
    MeanSd same, different;             // over the pairs with a score
};

// A query's candidates are ranked by animal: each ID by its best-scoring extract. The
// query's rank is one more than the number of other IDs scoring at least as high (ties
// count against it); a query whose own animal has no score misses. Rank 1 is thus
// "the best-scoring other extract has the same ID".
RankReport rank_report(const ScoreTable& t, const std::vector<FlankPicture>& pictures);

void print_report(const ScoreTable& t, const RankReport& r, bool by_quality);

}  // namespace tavrin::bench
