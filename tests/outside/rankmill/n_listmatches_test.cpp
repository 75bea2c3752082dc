#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>
#include "outside/rankmill/descriptor_search.h"
#include "outside/rankmill/match_table.h"
#include "outside/rankmill/n_listmatches.h"

namespace {

using tavrin::Long;
using namespace tavrin::rankmill;

struct Key {
    double row, col, scale, orient;
    std::vector<Long> desc;
};

// Key tables in the matcher's layout: column by column, as many rows as key points.
struct Tables {
    Long n = 0;
    std::vector<double> loc;
    std::vector<Long> desc;
};

Tables tables(const std::vector<Key>& keys) {
    Tables t;
    t.n = Long(keys.size());
    t.loc.resize(keys.size() * 4);
    t.desc.resize(keys.size() * 128);
    for (size_t i = 0; i < keys.size(); ++i) {
        t.loc[i] = keys[i].row;
        t.loc[i + keys.size()] = keys[i].col;
        t.loc[i + 2 * keys.size()] = keys[i].scale;
        t.loc[i + 3 * keys.size()] = keys[i].orient;
        for (size_t d = 0; d < 128; ++d) t.desc[i + d * keys.size()] = keys[i].desc[d];
    }
    return t;
}

std::vector<Long> random_descriptor(std::mt19937& rng) {
    std::uniform_int_distribution<int> v(0, 255);
    std::vector<Long> d(128);
    for (auto& x : d) x = v(rng);
    return d;
}

std::vector<Key> random_keys(std::mt19937& rng, int n) {
    std::uniform_real_distribution<double> pos(10, 246), sc(1.5, 8), ang(-3.1, 3.1);
    std::vector<Key> keys;
    for (int i = 0; i < n; ++i) keys.push_back({pos(rng), pos(rng), sc(rng), ang(rng), random_descriptor(rng)});
    return keys;
}

// The key points seen again after a turn, zoom and shift, with noisy descriptors.
std::vector<Key> seen_again(std::mt19937& rng, const std::vector<Key>& keys, double turn, double zoom,
                            std::complex<double> shift, int noise) {
    std::uniform_int_distribution<int> jitter(-noise, noise);
    std::normal_distribution<double> where(0, 0.7);
    const std::complex<double> g = std::polar(zoom, turn);
    std::vector<Key> out;
    for (const Key& k : keys) {
        const std::complex<double> z = g * std::complex<double>(k.col, k.row) + shift;
        Key m{z.imag() + where(rng), z.real() + where(rng), k.scale * zoom, k.orient + turn, k.desc};
        for (auto& x : m.desc) x = std::clamp<Long>(x + jitter(rng), 0, 255);
        out.push_back(m);
    }
    return out;
}

struct Call {
    Long status = -99;
    Long count = -1;
    double score = -1;
    std::vector<double> table = std::vector<double>(size_t(kMatchTableRows * kMatchTableColumns), -7.0);
};

Call match(const Tables& a, const Tables& b, double identity_tol = 0.5) {
    Call c;
    const Long bins = 8, rb = 32, cb = 32;
    const double sb = 1.0;
    c.status = N_LISTMATCHES(&a.n, a.loc.data(), a.desc.data(), &b.n, b.loc.data(), b.desc.data(), &c.count,
                             c.table.data(), &c.score, &bins, &rb, &cb, &sb, &identity_tol);
    return c;
}

TEST(Rankmill, VectorSearchAgreesWithPlainSearch) {
    // Values up to the 16-bit limit, counts that do not fill the last group of four.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> v(-kSmallDescriptorLimit, kSmallDescriptorLimit);
    auto list = [&](int n) {
        std::vector<double> loc(size_t(n) * 4, 1.0);
        std::vector<Long> desc(size_t(n) * 128);
        for (auto& x : desc) x = v(rng);
        return make_key_list(n, loc.data(), desc.data());
    };
    const KeyList a = list(9), b = list(23);
    ASSERT_TRUE(a.small_values && b.small_values);
    const auto fast = nearest_two(a, b), plain = nearest_two_plain(a, b);
    for (size_t i = 0; i < fast.size(); ++i) {
        EXPECT_EQ(fast[i].best, plain[i].best);
        EXPECT_EQ(fast[i].d1, plain[i].d1);
        EXPECT_EQ(fast[i].d2, plain[i].d2);
    }
}

// The search looks only at a band of rows; it must find what a full scan with the
// neighbourhood test finds, including partners right at the edge of the radius, and
// never a key point whose place or scale is not usable.
TEST(Rankmill, NeighbourhoodSearchFindsWhatAFullScanFinds) {
    std::mt19937 rng(3);
    std::vector<Key> a = random_keys(rng, 40), b = random_keys(rng, 60);
    for (int k = 0; k < 8; ++k) b[size_t(k)] = a[size_t(k)];  // same place, turn and scale
    b[0].row += 48;                                            // exactly at the radius
    b[1].row -= 48.001;                                        // just beyond
    b[2].scale = 0;
    b[3].row = std::nan("");
    b[4].col = std::nan("");
    const Tables ta = tables(a), tb = tables(b);
    const KeyList la = make_key_list(int(ta.n), ta.loc.data(), ta.desc.data());
    const KeyList lb = make_key_list(int(tb.n), tb.loc.data(), tb.desc.data());
    const Neighbourhood near{true, 48, 0.8, 1.0};
    const int few = 3;

    std::vector<Candidate> expected;
    for (int i = 0; i < la.count; ++i) {
        std::vector<std::pair<double, int>> in;
        for (int j = 0; j < lb.count; ++j) {
            const double dr = lb.row[size_t(j)] - la.row[size_t(i)], dc = lb.col[size_t(j)] - la.col[size_t(i)];
            if (!(std::hypot(dr, dc) <= 48) || std::cos(lb.orientation[size_t(j)] - la.orientation[size_t(i)]) < std::cos(0.8) ||
                !(std::abs(std::log2(lb.scale[size_t(j)] / la.scale[size_t(i)])) <= 1.0))
                continue;
            double d = 0;
            for (size_t q = 0; q < 128; ++q) d += std::pow(double(a[size_t(i)].desc[q] - b[size_t(j)].desc[q]), 2);
            in.push_back({d, j});
        }
        std::stable_sort(in.begin(), in.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        for (int q = 0; q < std::min<int>(few, int(in.size())); ++q) expected.push_back({i, in[size_t(q)].second, in[size_t(q)].first, q});
    }
    const std::vector<Candidate> found = nearest_few(la, lb, near, few);
    ASSERT_EQ(found.size(), expected.size());
    for (size_t k = 0; k < found.size(); ++k) {
        EXPECT_EQ(found[k].from_index, expected[k].from_index);
        EXPECT_EQ(found[k].index, expected[k].index) << k;
        EXPECT_EQ(found[k].d2, expected[k].d2);
    }
    auto partners_of = [&](int i) {
        std::vector<int> out;
        for (const Candidate& c : found)
            if (c.from_index == i) out.push_back(c.index);
        return out;
    };
    EXPECT_EQ(partners_of(0).front(), 0);
    for (int i = 1; i <= 4; ++i)
        for (int j : partners_of(i)) EXPECT_NE(j, i);
    for (int i = 5; i < 8; ++i) EXPECT_EQ(partners_of(i).front(), i);
}

TEST(Rankmill, FindsTheSharedKeyPointsUnderASmallSimilarity) {
    std::mt19937 rng(11);
    const std::vector<Key> shared = random_keys(rng, 60);
    std::vector<Key> first = shared, second = seen_again(rng, shared, 0.12, 1.08, {6, -4}, 12);
    for (const Key& k : random_keys(rng, 140)) second.push_back(k);  // clutter only in the second
    for (const Key& k : random_keys(rng, 40)) first.push_back(k);
    const Call c = match(tables(first), tables(second));
    ASSERT_EQ(c.status, kMatchOk);
    EXPECT_GE(c.count, 55);
    EXPECT_LE(c.count, 60);
    // The count is weighed against the key counts.
    EXPECT_DOUBLE_EQ(c.score, double(c.count) * c.count / std::sqrt(double(first.size() * second.size())));

    // Table rows: 1-based key numbers of shared points (the same index on both sides),
    // positions as passed, zeros after the last match.
    for (int r = 0; r < c.count; ++r) {
        auto at = [&](int col) { return c.table[size_t(r + kMatchTableRows * col)]; };
        const int i = int(at(kKeyInFirst)), j = int(at(kKeyInSecond));
        ASSERT_GE(i, 1);
        EXPECT_EQ(i, j);
        EXPECT_DOUBLE_EQ(at(kRowFirst), first[size_t(i - 1)].row);
        EXPECT_DOUBLE_EQ(at(kColumnSecond), second[size_t(j - 1)].col);
        EXPECT_LE(at(kResidual), 6.4);
        if (r > 0) {
            EXPECT_GE(at(kDescriptorDistance), c.table[size_t(r - 1 + kMatchTableRows * kDescriptorDistance)]);
        }
    }
    for (int r = c.count; r < kMatchTableRows; ++r)
        for (int col = 0; col < kMatchTableColumns; ++col) EXPECT_EQ(c.table[size_t(r + kMatchTableRows * col)], 0.0);

    // The other order finds the same number.
    EXPECT_NEAR(match(tables(second), tables(first)).score, c.score, 3);
}

TEST(Rankmill, UnrelatedKeyPointsScoreLittle) {
    // Many key points agree on some shift by chance; the weighing by the key counts
    // keeps that far below a real pair's score.
    std::mt19937 rng(23);
    const Call c = match(tables(random_keys(rng, 300)), tables(random_keys(rng, 300)));
    ASSERT_EQ(c.status, kMatchOk);
    EXPECT_LT(c.count, 10);
    EXPECT_LT(c.score, 0.5);
}

TEST(Rankmill, ATransformFarFromIdentityIsRefusedUnlessAllowed) {
    // Key points near the middle, turned by 0.7 radians about it: each stays within the
    // neighbourhood searched, but the turn is beyond the 0.5 allowed by default.
    std::mt19937 rng(31);
    std::vector<Key> keys = random_keys(rng, 50);
    for (Key& k : keys) {
        k.row = 128 + (k.row - 128) * 0.12;
        k.col = 128 + (k.col - 128) * 0.12;
    }
    const std::complex<double> centre(128, 128);
    const std::vector<Key> turned = seen_again(rng, keys, 0.7, 1.0, centre - std::polar(1.0, 0.7) * centre, 5);
    EXPECT_EQ(match(tables(keys), tables(turned)).score, 0.0);
    EXPECT_GE(match(tables(keys), tables(turned), 1.0).score, 45.0);
    // Doubling the size is 1 octave, beyond the 0.5 allowed.
    EXPECT_EQ(match(tables(keys), tables(seen_again(rng, keys, 0.0, 2.0, -centre, 5))).score, 0.0);
    // A partner beyond the neighbourhood (4.5 translation bins, 144 pixels) is never
    // taken, however alike.
    EXPECT_EQ(match(tables(keys), tables(seen_again(rng, keys, 0.0, 1.0, {170, 0}, 5))).score, 0.0);
}

TEST(Rankmill, LargeDescriptorValuesMatchLikeSmallOnes) {
    std::mt19937 rng(41);
    std::vector<Key> keys = random_keys(rng, 40);
    std::vector<Key> again = seen_again(rng, keys, 0.05, 1.0, {3, 3}, 8);
    const double small = match(tables(keys), tables(again)).score;
    for (auto* set : {&keys, &again})
        for (Key& k : *set)
            for (Long& x : k.desc) x *= 1000;  // beyond the 16-bit path
    const Call c = match(tables(keys), tables(again));
    ASSERT_EQ(c.status, kMatchOk);
    EXPECT_EQ(c.score, small);
    EXPECT_GE(small, 36.0);
}

TEST(Rankmill, EmptySetsScoreZeroAndBadArgumentsFail) {
    std::mt19937 rng(3);
    const Tables some = tables(random_keys(rng, 10)), none;
    const Call empty = match(none, some);
    EXPECT_EQ(empty.status, kMatchOk);
    EXPECT_EQ(empty.score, 0.0);
    EXPECT_EQ(empty.count, 0);
    EXPECT_EQ(match(some, none).score, 0.0);

    Tables negative = some;
    negative.n = -1;
    EXPECT_EQ(match(negative, some).status, kBadArguments);
    EXPECT_EQ(match(some, some, 0.0).status, kBadParameters);
    EXPECT_EQ(match(some, some, std::nan("")).status, kBadParameters);
    Long count = 0;
    double score = 0, table[800];
    const Long bins = 8, zero = 0;
    const double one = 1;
    EXPECT_EQ(N_LISTMATCHES(&some.n, some.loc.data(), some.desc.data(), &some.n, some.loc.data(), some.desc.data(),
                            &count, table, &score, &bins, &zero, &bins, &one, &one),
              kBadParameters);
    EXPECT_EQ(N_LISTMATCHES(&some.n, nullptr, some.desc.data(), &some.n, some.loc.data(), some.desc.data(), &count,
                            table, &score, &bins, &bins, &bins, &one, &one),
              kBadArguments);
}

TEST(Rankmill, RepeatedPatternsCountEachKeyPointOnce) {
    // Every key point of the second set has a twin with the same descriptor 40 rows
    // away: either copy may be matched, never both.
    std::mt19937 rng(7);
    const std::vector<Key> keys = random_keys(rng, 30);
    std::vector<Key> twice = keys;
    for (Key k : keys) {
        k.row += 40;
        twice.push_back(k);
    }
    const Call c = match(tables(keys), tables(twice));
    EXPECT_EQ(c.count, 30);
    EXPECT_DOUBLE_EQ(c.score, 30.0 * 30.0 / std::sqrt(30.0 * 60.0));
}

}  // namespace

// The search looks only in the sectors of turn within reach; for every reach, with
// turns at the sector edges, at and past a half turn and not a number, it must find
// what a full scan with the same test finds.
TEST(Rankmill, SectorsOfTurnLeaveOutNoPartner) {
    std::mt19937 rng(11);
    std::vector<Key> a = random_keys(rng, 48), b = random_keys(rng, 90);
    const double pi = std::numbers::pi;
    const std::vector<double> odd_turns{-pi, pi, 0, pi / 8, -pi + pi / 8, 7 * pi / 8, 4.0, -5.0, 100.0, std::nan("")};
    for (size_t k = 0; k < odd_turns.size(); ++k) {
        a[k].orient = odd_turns[k];
        b[k].orient = odd_turns[k];
        b[k + 10].orient = odd_turns[k] + 0.785;  // about the reach away
        b[k + 20].orient = odd_turns[k] - 0.7855;
    }
    for (Key& k : b) k.row = a[size_t(&k - b.data()) % a.size()].row;  // many partners in reach
    const Tables ta = tables(a), tb = tables(b);
    const KeyList la = make_key_list(int(ta.n), ta.loc.data(), ta.desc.data());
    const KeyList lb = make_key_list(int(tb.n), tb.loc.data(), tb.desc.data());
    for (double turn : {0.1, pi / 8, 0.785, pi / 4, 2.0, 3.1, pi, 4.0}) {
        const Neighbourhood near{true, 120, turn, 1.0};
        const int few = 3;
        std::vector<Candidate> expected;
        for (int i = 0; i < la.count; ++i) {
            std::vector<std::pair<std::int64_t, int>> in;
            for (int j = 0; j < lb.count; ++j) {
                const size_t u = size_t(i), v = size_t(j);
                const double dr = lb.row[v] - la.row[u], dc = lb.col[v] - la.col[u];
                const bool pass = dr * dr + dc * dc <= near.radius * near.radius &&
                                  la.cos_o[u] * lb.cos_o[v] + la.sin_o[u] * lb.sin_o[v] >= std::cos(turn) &&
                                  std::abs(lb.log2_scale[v] - la.log2_scale[u]) <= near.max_zoom;
                if (!pass) continue;
                std::int64_t d = 0;
                for (size_t q = 0; q < 128; ++q) d += (a[u].desc[q] - b[v].desc[q]) * (a[u].desc[q] - b[v].desc[q]);
                in.push_back({d, j});
            }
            std::sort(in.begin(), in.end());
            for (int q = 0; q < std::min<int>(few, int(in.size())); ++q)
                expected.push_back({i, in[size_t(q)].second, double(in[size_t(q)].first), q});
        }
        const std::vector<Candidate> found = nearest_few(la, lb, near, few);
        ASSERT_EQ(found.size(), expected.size()) << "reach " << turn;
        for (size_t k = 0; k < found.size(); ++k) {
            EXPECT_EQ(found[k].from_index, expected[k].from_index);
            EXPECT_EQ(found[k].index, expected[k].index) << "reach " << turn << ", " << k;
            EXPECT_EQ(found[k].d2, expected[k].d2);
        }
    }
}

// Every way of computing distances that this processor has finds the same nearest
// few as plain code: byte and 16-bit values, values of 0 and 1 (many equal
// distances), with and without a neighbourhood, key counts that fill the last group
// of four or sixteen or leave part of it or give fewer than the few wanted, and
// numbers wanted that the byte search keeps in its lanes (1-3) or offers one by one.
TEST(Rankmill, EverySearchUnitFindsWhatPlainCodeFinds) {
    std::mt19937 rng(21);
    auto list = [&](int n, int lowest, int highest) {
        std::uniform_int_distribution<int> v(lowest, highest);
        std::uniform_real_distribution<double> pos(0, 200), turn(-3.2, 3.2), scale(1, 4);
        std::vector<double> loc(size_t(n) * 4);
        std::vector<Long> desc(size_t(n) * 128);
        for (int i = 0; i < n; ++i) {
            loc[size_t(i)] = pos(rng);
            loc[size_t(i + n)] = pos(rng);
            loc[size_t(i + 2 * n)] = scale(rng);
            loc[size_t(i + 3 * n)] = turn(rng);
        }
        for (Long& x : desc) x = v(rng);
        return make_key_list(n, loc.data(), desc.data());
    };
    const struct {
        int lowest, highest;
        bool bytes;
    } ranges[] = {{0, 255, true}, {-kSmallDescriptorLimit, kSmallDescriptorLimit, false}, {0, 1, true}};
    for (const auto& r : ranges)
        for (int searched : {61, 16, 17, 1}) {
            const KeyList a = list(37, r.lowest, r.highest), b = list(searched, r.lowest, r.highest);
            ASSERT_EQ(!a.bytes.empty(), r.bytes);
            for (const Neighbourhood& near : {Neighbourhood{}, Neighbourhood{true, 90, 0.8, 1.0}})
                for (int few : {1, 2, 3, 5}) {
                    const auto plain = nearest_few(a, b, near, few, SearchUnit::Plain);
                    for (SearchUnit unit : {SearchUnit::Avx2, SearchUnit::Avx512, SearchUnit::Bytes}) {
                        if (!search_unit_available(unit)) continue;
                        const auto got = nearest_few(a, b, near, few, unit);
                        ASSERT_EQ(got.size(), plain.size());
                        for (size_t k = 0; k < got.size(); ++k) {
                            EXPECT_EQ(got[k].from_index, plain[k].from_index);
                            EXPECT_EQ(got[k].index, plain[k].index) << int(unit) << " " << k;
                            EXPECT_EQ(got[k].d2, plain[k].d2);
                        }
                    }
                }
        }
}
