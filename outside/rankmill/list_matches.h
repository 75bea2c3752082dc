#pragma once
// The matcher in C++ terms, behind the N_LISTMATCHES entry point.
#include <vector>
#include "geometric_check.h"
#include "key_list.h"

namespace tavrin::rankmill {

struct MatchResult {
    std::vector<Tentative> tentative;  // passed the ratio test, one per key point of B
    Verified verified;
    double score = 0;
};

// Ratio-test matches of every key point of `a` into `b`, best distance first; when
// several key points of `a` pick one of `b`, only the closest is kept.
std::vector<Tentative> ratio_matches(const KeyList& a, const KeyList& b);

// Score: the number of matches that agree with the best near-identity similarity
// transform (0 when fewer than kMinInliers agree).
MatchResult list_matches(const KeyList& a, const KeyList& b, const VoteParams& params);

}  // namespace tavrin::rankmill
