#pragma once
// The matcher in C++ terms, behind the N_LISTMATCHES entry point.
#include <vector>
#include "descriptor_search.h"
#include "geometric_check.h"
#include "key_list.h"

namespace tavrin::rankmill {

struct MatchResult {
    std::vector<Tentative> tentative;  // the nearest few of every key point of A
    Verified verified;
    double score = 0;
};

// Repeated patterns (stripes) make the nearest descriptor often the wrong one and a
// ratio test throw most right ones away, so each key point keeps this many nearest
// within its neighbourhood and the geometry decides among them.
inline constexpr int kCandidatesPerKey = 2;

// The nearest kCandidatesPerKey descriptors of every key point of `a` among its
// neighbourhood in `b`, best distance first.
std::vector<Tentative> candidate_matches(const KeyList& a, const KeyList& b, const Neighbourhood& where);

// Score: n^2 / sqrt(n_a * n_b) for the n matches (each key point at most once) that
// agree with the best near-identity similarity transform; 0 when fewer than
// kMinInliers agree.
MatchResult list_matches(const KeyList& a, const KeyList& b, const VoteParams& params);

}  // namespace tavrin::rankmill
