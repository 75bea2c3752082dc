#include "descriptor_search.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define RANKMILL_X86 1
#endif

namespace tavrin::rankmill {

namespace {

// Nearest two kept as exact integers in the hot loop.
struct Best2 {
    int best = -1;
    std::int64_t d1 = std::numeric_limits<std::int64_t>::max();
    std::int64_t d2 = std::numeric_limits<std::int64_t>::max();

    // Equal distances go to the lower index, so the order of offers does not matter.
    inline void offer(int j, std::int64_t d) {
        if (d < d1 || (d == d1 && j < best)) {
            d2 = d1;
            d1 = d;
            best = j;
        } else if (d < d2) {
            d2 = d;
        }
    }
};

// The nearest few, nearest first, as exact integers.
struct BestFew {
    int k = 0, n = 0;
    int index[kMaxFew];
    double d[kMaxFew];

    explicit BestFew(int want) : k(want) {}
    // Equal distances go to the lower index, so the order of offers does not matter.
    inline void offer(int j, double dist) {
        if (k == 0) return;
        if (n == k && (dist > d[n - 1] || (dist == d[n - 1] && j > index[n - 1]))) return;
        int p = n < k ? n++ : n - 1;
        while (p > 0 && (d[p - 1] > dist || (d[p - 1] == dist && index[p - 1] > j))) {
            d[p] = d[p - 1];
            index[p] = index[p - 1];
            --p;
        }
        d[p] = dist;
        index[p] = j;
    }
};

void store(const Best2& b, NearestTwo& out) {
    const double inf = std::numeric_limits<double>::infinity();
    out.best = b.best;
    out.d1 = b.best < 0 ? inf : double(b.d1);
    out.d2 = b.d2 == std::numeric_limits<std::int64_t>::max() ? inf : double(b.d2);
}

// The key points of `in` that key point i of `from` may match: the first n of `out`,
// returned. `out` only grows, so a search refills it without clearing it.
size_t candidates(const KeyList& from, int i, const KeyList& in, const Neighbourhood& near, std::vector<int>& out) {
    if (out.size() < size_t(in.count)) out.resize(size_t(in.count));
    if (!near.enabled) {
        for (int j = 0; j < in.count; ++j) out[size_t(j)] = j;
        return size_t(in.count);
    }
    const double r2 = near.radius * near.radius, min_cos = std::cos(near.max_turn);
    const double row = from.row[size_t(i)], col = from.col[size_t(i)];
    const double c = from.cos_o[size_t(i)], s = from.sin_o[size_t(i)], l = from.log2_scale[size_t(i)];
    // Only the band of rows within the radius can hold a partner. The test is written
    // without branches: which key points pass is unpredictable, and mispredicted
    // branches cost more than the test itself. A place that is not a number fails it.
    const KeyList::ByRow& at = in.by_row;
    const size_t first = size_t(std::lower_bound(at.row.begin(), at.row.end(), row - near.radius) - at.row.begin());
    const size_t last = size_t(std::upper_bound(at.row.begin() + long(first), at.row.end(), row + near.radius) - at.row.begin());
    size_t n = 0;
    for (size_t k = first; k < last; ++k) {
        const double dr = at.row[k] - row, dc = at.col[k] - col;
        const bool pass = (dr * dr + dc * dc <= r2) & (c * at.cos_o[k] + s * at.sin_o[k] >= min_cos) &
                          (std::abs(at.log2_scale[k] - l) <= near.max_zoom);
        out[n] = at.index[k];
        n += pass;
    }
    return n;
}

std::int32_t dot128_plain(const std::int16_t* a, const std::int16_t* b) {
    std::int32_t s = 0;
    for (int k = 0; k < kDescriptorLength; ++k) s += std::int32_t(a[k]) * b[k];
    return s;
}

template <class Keeper, class Make, class Store>
void search_plain(const KeyList& from, const KeyList& in, const Neighbourhood& near, Make make, Store keep) {
    std::vector<int> cand;
    for (int i = 0; i < from.count; ++i) {
        const std::int16_t* a = from.packed.data() + size_t(i) * kDescriptorLength;
        const size_t m = candidates(from, i, in, near, cand);
        Keeper b = make();
        for (size_t q = 0; q < m; ++q)
            b.offer(cand[q], from.norm2[size_t(i)] + in.norm2[size_t(cand[q])] -
                           2 * std::int64_t(dot128_plain(a, in.packed.data() + size_t(cand[q]) * kDescriptorLength)));
        keep(i, b);
    }
}

#ifdef RANKMILL_X86
// A descriptor of 128 16-bit values fills eight 256-bit registers.
struct Held {
    __m256i v[8];
};

// Eight partial sums of the dot product of a descriptor held in registers with one
// in memory.
__attribute__((target("avx2"), always_inline)) inline __m256i dot8(const Held& a, const std::int16_t* b) {
    const auto* pb = reinterpret_cast<const __m256i*>(b);
    __m256i s0 = _mm256_madd_epi16(a.v[0], _mm256_loadu_si256(pb));
    __m256i s1 = _mm256_madd_epi16(a.v[1], _mm256_loadu_si256(pb + 1));
    for (int k = 2; k < 8; k += 2) {
        s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(a.v[k], _mm256_loadu_si256(pb + k)));
        s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(a.v[k + 1], _mm256_loadu_si256(pb + k + 1)));
    }
    return _mm256_add_epi32(s0, s1);
}

// |a - b|^2 = |a|^2 + |b|^2 - 2 a.b: one descriptor of `from` is held in registers
// while four of `in` are multiplied against it and reduced together.
template <class Keeper, class Make, class Store>
__attribute__((target("avx2"))) void search_avx2(const KeyList& from, const KeyList& in, const Neighbourhood& near,
                                                 Make make, Store keep) {
    const std::int16_t* base = in.packed.data();
    std::vector<int> cand;
    auto row = [&](size_t k) { return base + size_t(cand[k]) * kDescriptorLength; };
    for (int i = 0; i < from.count; ++i) {
        const size_t m = candidates(from, i, in, near, cand);
        const std::int16_t* ai = from.packed.data() + size_t(i) * kDescriptorLength;
        Held a;
        for (int k = 0; k < 8; ++k) a.v[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ai) + k);
        const std::int64_t na = from.norm2[size_t(i)];
        Keeper b = make();
        size_t k = 0;
        for (; k + 4 <= m; k += 4) {
            const __m256i h = _mm256_hadd_epi32(_mm256_hadd_epi32(dot8(a, row(k)), dot8(a, row(k + 1))),
                                                _mm256_hadd_epi32(dot8(a, row(k + 2)), dot8(a, row(k + 3))));
            const __m128i s = _mm_add_epi32(_mm256_castsi256_si128(h), _mm256_extracti128_si256(h, 1));
            alignas(16) std::int32_t d[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(d), s);
            for (size_t q = 0; q < 4; ++q)
                b.offer(cand[k + q], na + in.norm2[size_t(cand[k + q])] - 2 * std::int64_t(d[q]));
        }
        for (; k < m; ++k)
            b.offer(cand[k], na + in.norm2[size_t(cand[k])] - 2 * std::int64_t(dot128_plain(ai, row(k))));
        keep(i, b);
    }
}

const bool kHaveAvx2 = __builtin_cpu_supports("avx2");
#endif

std::vector<float> as_floats(const KeyList& k) {
    if (!k.small_values) return k.wide;
    return std::vector<float>(k.packed.begin(), k.packed.end());
}

// Large values: plain distances in double precision.
template <class Keeper, class Make, class Store>
void search_wide(const KeyList& from, const KeyList& in, const Neighbourhood& near, Make make, Store keep) {
    const std::vector<float> fa = as_floats(from), fb = as_floats(in);
    std::vector<int> cand;
    for (int i = 0; i < from.count; ++i) {
        const float* a = fa.data() + size_t(i) * kDescriptorLength;
        const size_t m = candidates(from, i, in, near, cand);
        Keeper b = make();
        for (size_t q = 0; q < m; ++q) {
            const int j = cand[q];
            const float* c = fb.data() + size_t(j) * kDescriptorLength;
            double d = 0;
            for (int k = 0; k < kDescriptorLength; ++k) {
                const double e = double(a[k]) - double(c[k]);
                d += e * e;
            }
            b.offer(j, d);
        }
        keep(i, b);
    }
}

template <class Keeper, class Make, class Store>
void search(const KeyList& from, const KeyList& in, const Neighbourhood& near, Make make, Store keep) {
    if (from.small_values && in.small_values) {
#ifdef RANKMILL_X86
        if (kHaveAvx2) {
            search_avx2<Keeper>(from, in, near, make, keep);
            return;
        }
#endif
        search_plain<Keeper>(from, in, near, make, keep);
        return;
    }
    search_wide<Keeper>(from, in, near, make, keep);
}

}  // namespace

std::vector<NearestTwo> nearest_two(const KeyList& from, const KeyList& in, const Neighbourhood& near) {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<NearestTwo> out(size_t(from.count), NearestTwo{-1, inf, inf});
    if (in.count == 0) return out;
    if (from.small_values && in.small_values) {
        search<Best2>(from, in, near, [] { return Best2{}; }, [&](int i, const Best2& b) { store(b, out[size_t(i)]); });
        return out;
    }
    // Wide distances are kept as doubles.
    search_wide<BestFew>(from, in, near, [] { return BestFew(2); }, [&](int i, const BestFew& b) {
        NearestTwo& o = out[size_t(i)];
        o.best = b.n > 0 ? b.index[0] : -1;
        o.d1 = b.n > 0 ? b.d[0] : inf;
        o.d2 = b.n > 1 ? b.d[1] : inf;
    });
    return out;
}

std::vector<NearestTwo> nearest_two_plain(const KeyList& from, const KeyList& in, const Neighbourhood& near) {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<NearestTwo> out(size_t(from.count), NearestTwo{-1, inf, inf});
    if (in.count > 0 && from.small_values && in.small_values)
        search_plain<Best2>(from, in, near, [] { return Best2{}; }, [&](int i, const Best2& b) { store(b, out[size_t(i)]); });
    return out;
}

std::vector<Candidate> nearest_few(const KeyList& from, const KeyList& in, const Neighbourhood& near, int few) {
    std::vector<Candidate> out;
    few = std::clamp(few, 0, kMaxFew);
    if (in.count == 0 || few == 0) return out;
    out.reserve(size_t(from.count) * size_t(few));
    search<BestFew>(from, in, near, [few] { return BestFew(few); }, [&](int i, const BestFew& b) {
        for (int q = 0; q < b.n; ++q) out.push_back({i, b.index[q], b.d[q], q});
    });
    return out;
}

}  // namespace tavrin::rankmill
