#pragma once
// The matcher in C++ terms, behind the N_LISTMATCHES entry point.
#include <vector>
#include "descriptor_search.h"
#include "geometric_check.h"
#include "key_list.h"

namespace tavrin::rankmill {

struct MatchResult {
    std::vector<Tentative> tentative;  // passed the ratio test, one per key point of B
    Verified verified;
    double score = 0;
};

// A key point is matched among the key points of the other extract that lie within
// this many translation bins of it, turned by at most one orientation bin and zoomed
// by at most one scale bin.
inline constexpr double kNeighbourhoodBins = 1.5;

// Ratio-test matches of every key point of `a` into `b` (among its neighbourhood),
// best distance first; when several key points of `a` pick one of `b`, only the
// closest is kept.
std::vector<Tentative> ratio_matches(const KeyList& a, const KeyList& b, const Neighbourhood& where);

// Score: the number of matches that agree with the best near-identity similarity
// transform (0 when fewer than kMinInliers agree).
MatchResult list_matches(const KeyList& a, const KeyList& b, const VoteParams& params);

}  // namespace tavrin::rankmill
