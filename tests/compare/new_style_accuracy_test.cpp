// Accuracy of the new-style comparison on synthetic animals run through the headless
// extract pipeline: the best-scoring other sighting of each sighting belongs to the
// same animal. The bounds sit below what bench/new_style measures on larger herds, so
// that they hold for any seed; the benchmark prints the rates themselves.
#include <gtest/gtest.h>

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

Rates rank1_rates(SyntheticPattern pattern, int animals, SyntheticExtractReport& made) {
    SyntheticOptions o;
    o.pattern = pattern;
    o.animals = animals;
    o.sightings = 3;
    o.seed = 17;
    const SyntheticHerd herd(o);
    ExtractSet set;
    made = make_synthetic_extracts(herd, set);
    const ComparatorKind kind = pattern == SyntheticPattern::Stripes ? ComparatorKind::Stripes : ComparatorKind::Dots;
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
        hits1 += who1 > 0 && (who1 - 1) / 3 == (j - 1) / 3;
        hits2 += who2 > 0 && (who2 - 1) / 3 == (j - 1) / 3;
    }
    r.rank1_score1 = double(hits1) / n;
    r.rank1_score2 = double(hits2) / n;
    return r;
}

}  // namespace

TEST(NewStyleAccuracy, DotAnimalsAreFoundAgain) {
    SyntheticExtractReport made;
    const Rates r = rank1_rates(SyntheticPattern::Dots, 20, made);
    EXPECT_EQ(made.unreadable, 0);
    EXPECT_GE(r.rank1_score1, 0.9) << made.how;
    EXPECT_GT(r.self_min_margin, 0.0);  // every extract scores highest with itself
}

TEST(NewStyleAccuracy, StripeAnimalsAreFoundAgain) {
    SyntheticExtractReport made;
    SyntheticOptions probe;
    probe.pattern = SyntheticPattern::Stripes;
    probe.animals = 1;
    ExtractSet none;
    if (!make_synthetic_extracts(SyntheticHerd(probe), none).spot_stage) GTEST_SKIP() << "no spot stage in this build";
    const Rates r = rank1_rates(SyntheticPattern::Stripes, 20, made);
    EXPECT_GE(r.rank1_score1, 0.75) << made.how;
    EXPECT_GE(r.rank1_score2, 0.4);
    EXPECT_GT(r.self_min_margin, 0.0);
}
