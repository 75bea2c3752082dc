// Accuracy of the new-style comparison on synthetic animals run through the headless
// extract pipeline: the best-scoring other sighting of each sighting belongs to the
// same animal. The bounds sit below what bench/new_style measures on larger herds, so
// that they hold for any seed; the benchmark prints the rates themselves.
#include <gtest/gtest.h>

#include <cstdio>

#include "compare/compare_extract_sets.h"
#include "support/synthetic_animals.h"
#include "support/synthetic_extracts.h"

using namespace tavrin;
using namespace tavrin::testing;

namespace {

struct Rates {
    double rank1_score1 = 0;
    double rank1_score2 = 0;
    double self_min_margin = 1;  // score 1 with itself minus the best other score 1
};

Rates rank1_rates(PatternKind pattern, int animals, SyntheticExtractReport& made) {
    SyntheticOptions o;
    o.kind = pattern;
    o.animals = animals;
    o.sightings = 3;
    o.seed = 17;
    const std::vector<SyntheticSighting> herd = make_synthetic_sightings(o);
    ExtractSet set;
    made = make_synthetic_extracts(herd, pattern, set);
    const ComparatorKind kind = pattern == PatternKind::Stripes ? ComparatorKind::Stripes : ComparatorKind::Dots;
    auto animal_of = [&](int j) { return herd[size_t(j - 1)].animal; };
    const int n = set.n_files();
    Rates r;
    int hits1 = 0, hits2 = 0;
    for (int j = 1; j <= n; ++j) {
        double best1 = -1, best2 = 0;
        int who1 = -1, who2 = -1;
        for (int k = 1; k <= n; ++k) {
            if (k == j) continue;
            const PairScores s = score_pair(set.extract(j), set.extract(k), kind);
            if (s.score1 > best1) best1 = s.score1, who1 = k;
            if (s.score2 > best2) best2 = s.score2, who2 = k;
        }
        const PairScores self = score_pair(set.extract(j), set.extract(j), kind);
        r.self_min_margin = std::min(r.self_min_margin, self.score1 - best1);
        hits1 += who1 > 0 && animal_of(who1) == animal_of(j);
        hits2 += who2 > 0 && animal_of(who2) == animal_of(j);
    }
    r.rank1_score1 = double(hits1) / n;
    r.rank1_score2 = double(hits2) / n;
    return r;
}

}  // namespace

TEST(NewStyleAccuracy, DotAnimalsAreFoundAgain) {
    SyntheticExtractReport made;
    const Rates r = rank1_rates(PatternKind::Dots, 20, made);
    EXPECT_EQ(made.unreadable, 0);
    std::printf("dots: rank-1 %.3f (score 1)\n", r.rank1_score1);
    EXPECT_GE(r.rank1_score1, 0.9) << made.how;
    EXPECT_GT(r.self_min_margin, 0.0);  // every extract scores highest with itself
}

TEST(NewStyleAccuracy, StripeAnimalsAreFoundAgain) {
    SyntheticExtractReport made;
    const Rates r = rank1_rates(PatternKind::Stripes, 20, made);
    std::printf("stripes: rank-1 %.3f (score 1), %.3f (score 2)\n", r.rank1_score1, r.rank1_score2);
    EXPECT_GE(r.rank1_score1, 0.9) << made.how;
    EXPECT_GE(r.rank1_score2, 0.15);
    EXPECT_GT(r.self_min_margin, 0.0);
}
