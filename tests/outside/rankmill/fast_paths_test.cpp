// The matcher's fast paths against the plain code they stand for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>
#include "outside/rankmill/list_matches.h"
#include "outside/rankmill/reach_mask.h"
#include "outside/rankmill/shift_votes.h"

namespace {

using tavrin::Long;
using namespace tavrin::rankmill;

// The vector reach test sets the same bits as plain code: lengths that leave every
// remainder of eight, points on the boundary, maps with shear, places that are not
// numbers.
TEST(RankmillFastPaths, ReachMaskIsThePlainOne) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> pos(0, 300), jitter(-20, 20);
    const AffineTerms maps[] = {{1, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 12.5, -7}, {1.07, -0.11, 0.09, 0.96, 3.3, 1.1},
                                {0, 0, 0, 0, nan, 0}, {1, 0, 0, 1, inf, 0}};
    for (size_t n : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9), size_t(64), size_t(67), size_t(130)})
        for (const AffineTerms& f : maps)
            for (double reach2 : {0.0, 25.0, 400.0, inf, nan}) {
                std::vector<double> fc(n), fr(n), tc(n), tr(n);
                for (size_t m = 0; m < n; ++m) {
                    fc[m] = pos(rng), fr[m] = pos(rng);
                    tc[m] = fc[m] + jitter(rng), tr[m] = fr[m] + jitter(rng);
                    if (m % 5 == 1) tc[m] = fc[m] + 3, tr[m] = fr[m] + 4;  // 25 from its partner under identity
                    if (m % 11 == 3) fc[m] = nan;
                    if (m % 13 == 4) tr[m] = inf;
                }
                std::vector<std::uint64_t> fast, plain;
                within_reach(fc.data(), fr.data(), tc.data(), tr.data(), n, f, reach2, fast, true);
                within_reach(fc.data(), fr.data(), tc.data(), tr.data(), n, f, reach2, plain, false);
                EXPECT_EQ(fast, plain) << "n " << n << " reach2 " << reach2 << " t0 " << f.t0;
            }
}

// The candidates come in the order a stable sort by distance gives, equal distances
// in the order found: many equal ones (repeated descriptors), 16-bit values, and
// values so large that the squared distances pass 2^40.
TEST(RankmillFastPaths, CandidatesAreInStableOrderOfDistance) {
    std::mt19937 rng(9);
    auto list = [&](int n, Long scale, int kinds) {
        std::uniform_int_distribution<int> v(0, 255), pick(0, kinds - 1);
        std::uniform_real_distribution<double> pos(0, 200), turn(-0.3, 0.3), size(1, 4);
        std::vector<std::vector<Long>> shapes(size_t(kinds), std::vector<Long>(128));
        for (auto& s : shapes)
            for (Long& x : s) x = Long(v(rng)) * scale;
        std::vector<double> loc(size_t(n) * 4);
        std::vector<Long> desc(size_t(n) * 128);
        for (int i = 0; i < n; ++i) {
            loc[size_t(i)] = pos(rng), loc[size_t(i + n)] = pos(rng);
            loc[size_t(i + 2 * n)] = size(rng), loc[size_t(i + 3 * n)] = turn(rng);
            const std::vector<Long>& s = shapes[size_t(pick(rng))];
            for (size_t d = 0; d < 128; ++d) desc[size_t(i) + d * size_t(n)] = s[d];
        }
        return make_key_list(n, loc.data(), desc.data());
    };
    const Neighbourhood near{true, 150, 0.8, 1.0};
    // 255 << 16 keeps a key's squared norm within 64 bits.
    for (Long scale : {Long(1), Long(7), Long(1) << 16})
        for (int kinds : {3, 1000}) {
            const KeyList a = list(83, scale, kinds), b = list(97, scale, kinds);
            std::vector<Tentative> plain;
            for (const Candidate& x : nearest_few(a, b, near, kCandidatesPerKey))
                plain.push_back({x.from_index, x.index, std::sqrt(x.d2), 1});
            std::stable_sort(plain.begin(), plain.end(),
                             [](const Tentative& x, const Tentative& y) { return x.distance < y.distance; });
            const std::vector<Tentative> got = candidate_matches(a, b, near);
            ASSERT_EQ(got.size(), plain.size());
            for (size_t k = 0; k < got.size(); ++k) {
                EXPECT_EQ(got[k].i, plain[k].i) << "scale " << scale << ", " << k;
                EXPECT_EQ(got[k].j, plain[k].j) << "scale " << scale << ", " << k;
                EXPECT_EQ(got[k].distance, plain[k].distance);
            }
        }
}

// The quick choice of the fullest blocks of the shift vote is the one a full sort
// gives: many votes (sums all apart), lone votes (blocks of equal sums), votes on a
// grid of whole bins (many equal sums among the fullest), few votes, none.
TEST(RankmillFastPaths, QuickShiftPeaksAreTheSortedOnes) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> shift(-150, 150), weight(0.5, 1.5);
    std::uniform_int_distribution<int> whole(-12, 12);
    struct Case {
        int votes;
        bool on_grid, unit_weight;
    };
    for (const Case& c : {Case{700, false, false}, Case{700, false, true}, Case{300, true, true}, Case{2000, true, true},
                          Case{60, false, true}, Case{5, false, true}, Case{0, false, true}})
        for (std::size_t want : {std::size_t(1), std::size_t(3), std::size_t(8), std::size_t(40)}) {
            ShiftVotes votes(144, 12);
            for (int v = 0; v < c.votes; ++v) {
                const double dr = c.on_grid ? whole(rng) * 12.0 : shift(rng), dc = c.on_grid ? whole(rng) * 12.0 : shift(rng);
                votes.add(dr, dc, c.unit_weight ? 1.0 : weight(rng));
            }
            const auto quick = votes.peaks(want, true), sorted = votes.peaks(want, false);
            ASSERT_EQ(quick.size(), sorted.size()) << c.votes << " votes, want " << want;
            for (std::size_t k = 0; k < quick.size(); ++k) {
                EXPECT_EQ(quick[k].first, sorted[k].first);
                EXPECT_EQ(quick[k].second, sorted[k].second) << c.votes << " votes, want " << want << ", " << k;
            }
        }
}

}  // namespace
