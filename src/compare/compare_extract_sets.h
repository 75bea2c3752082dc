#pragma once
// compare_extract_sets: scores every ordered pair (A extract, B extract) of two extract
// sets with the comparator of the aspect's pattern and writes one pair line per scored
// pair. Pairs of an extract with itself (equal names) are skipped.
#include <QString>
#include <functional>
#include <optional>
#include "compare/extract_set.h"
#include "compare/pair_workers.h"

namespace tavrin {

// Dotvane for dot patterns and all-green aspects, Strivex for stripe patterns
// ("black_stripe" or "white_stripe" without all_green).
enum class ComparatorKind { Dots, Stripes };
ComparatorKind comparator_kind(const QString& pattern, bool all_green);

// Which letters are set decides which score a pair line carries.
struct PairLineRule {
    bool corr_letter_set = false;  // compnew_corr_letter
    bool spot_letter_set = false;  // compnew_spot_letter
};

// The score of a pair's line: score 1 when the correlation letter is set and score 1 is
// above -1; else score 2 when the spot letter is set and score 2 is above 0; else no
// line. A failed comparator call (`compared` false) never gets a line.
std::optional<double> pair_line_score(const PairLineRule& rule, bool compared, double score1, double score2);

// Where the pair lines go: the open results file in the driver, a list in tests.
using PairLineWriter = std::function<void(const QString& first, const QString& second, double score)>;
// Called before each A extract with its number J and nA (progress, waiting events).
using EachExtractHook = std::function<void(int j, int n)>;

// Scores one pair with the comparator of `kind`, reading A's seeds and B's maps. The
// scores start at -1 and 0 for every call, so a failed call leaves no score behind.
struct PairScores {
    bool compared = false;
    double score1 = -1;
    double score2 = 0;
};
PairScores score_pair(const ComparatorExtract& a, const ComparatorExtract& b, ComparatorKind kind);

// With `workers` of more than one thread the pairs are scored on them and the lines
// written afterwards in the same order; `each_a` is then called while waiting, with
// the A extract the scoring has reached.
void compare_extract_sets(const ExtractSet& a, const ExtractSet& b, ComparatorKind kind, const PairLineRule& rule,
                          const PairLineWriter& write, const EachExtractHook& each_a = {},
                          PairWorkers* workers = nullptr);

}  // namespace tavrin
