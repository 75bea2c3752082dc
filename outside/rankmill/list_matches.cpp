#include "list_matches.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include "descriptor_search.h"
#include "match_table.h"

namespace tavrin::rankmill {

std::vector<Tentative> ratio_matches(const KeyList& a, const KeyList& b, const Neighbourhood& where) {
    std::vector<Tentative> out;
    const std::vector<NearestTwo> near = nearest_two(a, b, where);
    const double ratio2 = kRatio * kRatio;
    for (int i = 0; i < a.count; ++i) {
        const NearestTwo& n = near[size_t(i)];
        if (n.best < 0 || !(n.d1 < ratio2 * n.d2)) continue;  // ambiguous, or no second to compare
        out.push_back({i, n.best, std::sqrt(n.d1)});
    }
    std::stable_sort(out.begin(), out.end(), [](const Tentative& x, const Tentative& y) { return x.distance < y.distance; });
    std::vector<char> seen(size_t(b.count), 0);
    std::erase_if(out, [&](const Tentative& t) {
        if (seen[size_t(t.j)]) return true;
        seen[size_t(t.j)] = 1;
        return false;
    });
    return out;
}

MatchResult list_matches(const KeyList& a, const KeyList& b, const VoteParams& params) {
    MatchResult r;
    if (a.count == 0 || b.count == 0) return r;
    const Neighbourhood where{true, kNeighbourhoodBins * std::max(params.row_bin, params.col_bin),
                              2 * std::numbers::pi / params.orient_bins, params.scale_bin};
    r.tentative = ratio_matches(a, b, where);
    r.verified = verify_matches(a, b, r.tentative, params);
    r.score = double(r.verified.inliers.size());
    return r;
}

}  // namespace tavrin::rankmill
