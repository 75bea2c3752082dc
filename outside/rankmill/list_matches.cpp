#include "list_matches.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include "descriptor_search.h"
#include "match_table.h"

namespace tavrin::rankmill {

std::vector<Tentative> candidate_matches(const KeyList& a, const KeyList& b, const Neighbourhood& where) {
    std::vector<Tentative> out;
    for (const Candidate& x : nearest_few(a, b, where, kCandidatesPerKey)) out.push_back({x.from_index, x.index, std::sqrt(x.d2), 1});
    std::stable_sort(out.begin(), out.end(), [](const Tentative& x, const Tentative& y) { return x.distance < y.distance; });
    return out;
}

MatchResult list_matches(const KeyList& a, const KeyList& b, const VoteParams& params) {
    MatchResult r;
    if (a.count == 0 || b.count == 0) return r;
    const Neighbourhood where{true, kNeighbourhoodBins * std::max(params.row_bin, params.col_bin),
                              2 * std::numbers::pi / params.orient_bins, params.scale_bin};
    r.tentative = candidate_matches(a, b, where);
    r.verified = verify_matches(a, b, r.tentative, params);
    // Stripes and other repeated patterns let any two extracts agree on a few matches
    // by chance, and more so the more key points they have: the count is weighed
    // against the key counts so that a large set does not win by its size alone.
    const double n = double(r.verified.inliers.size());
    r.score = n * n / std::sqrt(double(a.count) * double(b.count));
    return r;
}

}  // namespace tavrin::rankmill
