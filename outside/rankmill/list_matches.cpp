#include "list_matches.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include "descriptor_search.h"
#include "match_table.h"

namespace tavrin::rankmill {

namespace {

// The candidates in order of distance, equal ones in the order found, as a stable
// sort by distance gives them. Distances of integers below 2^40 order as their
// squares do (the square roots of two such integers never round to one value), so
// while every squared distance is such an integer they are sorted by it, a byte at a
// time from the lowest (each pass keeps the order of the one before); else, and for
// large lists, by std::stable_sort on the distances themselves.
std::vector<Tentative> by_distance(const std::vector<Candidate>& found) {
    const size_t n = found.size();
    std::vector<Tentative> out;
    out.reserve(n);
    double most = 0;
    bool whole = n <= (size_t(1) << 31);
    for (const Candidate& x : found) {
        whole = whole && x.d2 >= 0 && x.d2 == std::floor(x.d2) && x.d2 < 0x1p40;
        most = std::max(most, x.d2);
    }
    if (!whole) {
        for (const Candidate& x : found) out.push_back({x.from_index, x.index, std::sqrt(x.d2), 1});
        std::stable_sort(out.begin(), out.end(), [](const Tentative& x, const Tentative& y) { return x.distance < y.distance; });
        return out;
    }
    struct Entry {
        std::uint64_t key;
        std::uint32_t at;
    };
    thread_local std::vector<Entry> one, other;
    one.resize(n);
    other.resize(n);
    for (size_t k = 0; k < n; ++k) one[k] = {std::uint64_t(found[k].d2), std::uint32_t(k)};
    for (int shift = 0; shift < 40 && (std::uint64_t(most) >> shift) != 0; shift += 8) {
        size_t start[257] = {};
        for (const Entry& e : one) ++start[((e.key >> shift) & 0xFF) + 1];
        for (int b = 1; b <= 256; ++b) start[b] += start[b - 1];
        for (const Entry& e : one) other[start[(e.key >> shift) & 0xFF]++] = e;
        one.swap(other);
    }
    for (const Entry& e : one) {
        const Candidate& x = found[e.at];
        out.push_back({x.from_index, x.index, std::sqrt(x.d2), 1});
    }
    return out;
}

}  // namespace

std::vector<Tentative> candidate_matches(const KeyList& a, const KeyList& b, const Neighbourhood& where) {
    return by_distance(nearest_few(a, b, where, kCandidatesPerKey));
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
