#include "descriptor_search.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <type_traits>
#include <utility>
#include "neighbourhood_scan.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define RANKMILL_X86 1
// GCC 12's AVX-512 headers leave the upper half of a register undefined on purpose
// (_mm512_castsi512_si256) and then warn about it wherever it is inlined.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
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
    // An offer further than this changes nothing.
    std::int64_t limit() const { return d2; }
    // How many of the nearest decide what it keeps.
    int holds() const { return 2; }
};

// The nearest few, nearest first: exact integer distances for small values, doubles
// for large ones.
template <class Distance>
struct BestFew {
    int k = 0, n = 0;
    int index[kMaxFew];
    Distance d[kMaxFew];

    explicit BestFew(int want) : k(want) {}
    // Equal distances go to the lower index, so the order of offers does not matter.
    inline void offer(int j, Distance dist) {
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
    // An offer further than this changes nothing.
    Distance limit() const {
        if (k == 0) return std::numeric_limits<Distance>::lowest();
        return n < k ? std::numeric_limits<Distance>::max() : d[n - 1];
    }
    // How many of the nearest decide what it keeps.
    int holds() const { return k; }
};
using IntFew = BestFew<std::int64_t>;
using WideFew = BestFew<double>;

void store(const Best2& b, NearestTwo& out) {
    const double inf = std::numeric_limits<double>::infinity();
    out.best = b.best;
    out.d1 = b.best < 0 ? inf : double(b.d1);
    out.d2 = b.d2 == std::numeric_limits<std::int64_t>::max() ? inf : double(b.d2);
}

// The 16-bit descriptors of a list of small values: `packed`, or its bytes widened
// into `scratch` where it holds them only as bytes.
const std::int16_t* sixteen_bit(const KeyList& k, std::vector<std::int16_t>& scratch) {
    if (!k.packed.empty() || k.bytes.empty()) return k.packed.data();
    scratch.assign(k.bytes.begin(), k.bytes.end());
    return scratch.data();
}

std::int32_t dot128_plain(const std::int16_t* a, const std::int16_t* b) {
    std::int32_t s = 0;
    for (int k = 0; k < kDescriptorLength; ++k) s += std::int32_t(a[k]) * b[k];
    return s;
}

template <class Keeper, class Make, class Store>
void search_plain(const KeyList& from, const KeyList& in, const Neighbourhood& near, Make make, Store keep) {
    std::vector<int> cand;
    std::vector<std::int16_t> from_scratch, in_scratch;
    const std::int16_t* from_values = sixteen_bit(from, from_scratch);
    const std::int16_t* in_values = sixteen_bit(in, in_scratch);
    const double min_cos = std::cos(near.max_turn);
    for (int i = 0; i < from.count; ++i) {
        const std::int16_t* a = from_values + size_t(i) * kDescriptorLength;
        const size_t m = neighbour_candidates(from, i, in, near, min_cos, cand, scan_plain);
        Keeper b = make();
        for (size_t q = 0; q < m; ++q)
            b.offer(cand[q], from.norm2[size_t(i)] + in.norm2[size_t(cand[q])] -
                           2 * std::int64_t(dot128_plain(a, in_values + size_t(cand[q]) * kDescriptorLength)));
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

// Offers four candidates, given their dot products with the descriptor held, after
// one vector test that passes over those too far to be kept (the usual case once a
// few are kept).
// Only the first `lanes` are offered; `cand` has four readable indices into norm2.
template <class Keeper>
__attribute__((target("avx2"), always_inline)) inline void offer_four(Keeper& b, const int* cand,
                                                                      const std::int64_t* norm2, std::int64_t na,
                                                                      __m128i dots, int lanes = 4) {
    const __m128i index = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cand));
    const __m256i nb = _mm256_i32gather_epi64(reinterpret_cast<const long long*>(norm2), index, 8);
    const __m256i twice = _mm256_slli_epi64(_mm256_cvtepi32_epi64(dots), 1);
    const __m256i dist = _mm256_sub_epi64(_mm256_add_epi64(_mm256_set1_epi64x(na), nb), twice);
    const int over = _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(dist, _mm256_set1_epi64x(b.limit())))) |
                     (0xF << lanes & 0xF);
    if (over == 0xF) return;
    alignas(32) std::int64_t d[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(d), dist);
    for (int q = 0; q < 4; ++q)
        if (!(over >> q & 1)) b.offer(cand[q], d[q]);
}

// |a - b|^2 = |a|^2 + |b|^2 - 2 a.b: one descriptor of `from` is held in registers
// while four of `in` are multiplied against it and reduced together.
template <class Keeper, class Make, class Store>
__attribute__((target("avx2"))) void search_avx2(const KeyList& from, const KeyList& in, const Neighbourhood& near,
                                                 Make make, Store keep) {
    std::vector<std::int16_t> from_scratch, in_scratch;
    const std::int16_t* from_values = sixteen_bit(from, from_scratch);
    const std::int16_t* base = sixteen_bit(in, in_scratch);
    std::vector<int> cand;
    const double min_cos = std::cos(near.max_turn);
    auto row = [&](size_t k) { return base + size_t(cand[k]) * kDescriptorLength; };
    for (int i = 0; i < from.count; ++i) {
        const size_t m = neighbour_candidates(from, i, in, near, min_cos, cand, scan_avx2);
        const std::int16_t* ai = from_values + size_t(i) * kDescriptorLength;
        Held a;
        for (int k = 0; k < 8; ++k) a.v[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ai) + k);
        const std::int64_t na = from.norm2[size_t(i)];
        Keeper b = make();
        size_t k = 0;
        for (; k + 4 <= m; k += 4) {
            const __m256i h = _mm256_hadd_epi32(_mm256_hadd_epi32(dot8(a, row(k)), dot8(a, row(k + 1))),
                                                _mm256_hadd_epi32(dot8(a, row(k + 2)), dot8(a, row(k + 3))));
            offer_four(b, cand.data() + k, in.norm2.data(), na,
                       _mm_add_epi32(_mm256_castsi256_si128(h), _mm256_extracti128_si256(h, 1)));
        }
        if (k < m) {  // the last one to three, the rest of the group standing in
            const size_t r = m - k;
            const __m256i h = _mm256_hadd_epi32(
                _mm256_hadd_epi32(dot8(a, row(k)), dot8(a, row(r > 1 ? k + 1 : k))),
                _mm256_hadd_epi32(dot8(a, row(r > 2 ? k + 2 : k)), dot8(a, row(k))));
            offer_four(b, cand.data() + k, in.norm2.data(), na,
                       _mm_add_epi32(_mm256_castsi256_si128(h), _mm256_extracti128_si256(h, 1)), int(r));
        }
        keep(i, b);
    }
}

// Eight partial sums of the dot product of a descriptor held in four 512-bit
// registers with one in memory.
__attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vnni"), always_inline)) inline __m256i dot16(const __m512i* a,
                                                                                                const __m512i* b) {
    __m512i s0 = _mm512_dpwssd_epi32(_mm512_setzero_si512(), a[0], _mm512_loadu_si512(b));
    __m512i s1 = _mm512_dpwssd_epi32(_mm512_setzero_si512(), a[1], _mm512_loadu_si512(b + 1));
    s0 = _mm512_dpwssd_epi32(s0, a[2], _mm512_loadu_si512(b + 2));
    s1 = _mm512_dpwssd_epi32(s1, a[3], _mm512_loadu_si512(b + 3));
    const __m512i s = _mm512_add_epi32(s0, s1);
    return _mm256_add_epi32(_mm512_castsi512_si256(s), _mm512_extracti64x4_epi64(s, 1));
}

// The same search with the 512-bit unit's fused 16-bit multiply and add: a
// descriptor fills four registers.
template <class Keeper, class Make, class Store>
__attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vnni"))) void search_vnni(const KeyList& from, const KeyList& in,
                                                                            const Neighbourhood& near, Make make,
                                                                            Store keep) {
    std::vector<std::int16_t> from_scratch, in_scratch;
    const std::int16_t* from_values = sixteen_bit(from, from_scratch);
    const std::int16_t* base = sixteen_bit(in, in_scratch);
    std::vector<int> cand;
    const double min_cos = std::cos(near.max_turn);
    auto row = [&](size_t k) { return reinterpret_cast<const __m512i*>(base + size_t(cand[k]) * kDescriptorLength); };
    for (int i = 0; i < from.count; ++i) {
        const size_t m = neighbour_candidates(from, i, in, near, min_cos, cand, scan_avx512);
        const std::int16_t* ai = from_values + size_t(i) * kDescriptorLength;
        __m512i a[4];
        for (int k = 0; k < 4; ++k) a[k] = _mm512_loadu_si512(reinterpret_cast<const __m512i*>(ai) + k);
        const std::int64_t na = from.norm2[size_t(i)];
        Keeper b = make();
        size_t k = 0;
        for (; k + 4 <= m; k += 4) {
            const __m256i h = _mm256_hadd_epi32(_mm256_hadd_epi32(dot16(a, row(k)), dot16(a, row(k + 1))),
                                                _mm256_hadd_epi32(dot16(a, row(k + 2)), dot16(a, row(k + 3))));
            offer_four(b, cand.data() + k, in.norm2.data(), na,
                       _mm_add_epi32(_mm256_castsi256_si128(h), _mm256_extracti128_si256(h, 1)));
        }
        if (k < m) {  // the last one to three, the rest of the group standing in
            const size_t r = m - k;
            const __m256i h = _mm256_hadd_epi32(
                _mm256_hadd_epi32(dot16(a, row(k)), dot16(a, row(r > 1 ? k + 1 : k))),
                _mm256_hadd_epi32(dot16(a, row(r > 2 ? k + 2 : k)), dot16(a, row(k))));
            offer_four(b, cand.data() + k, in.norm2.data(), na,
                       _mm_add_epi32(_mm256_castsi256_si128(h), _mm256_extracti128_si256(h, 1)), int(r));
        }
        keep(i, b);
    }
}

// Descriptors of bytes: a.b = (a - 128).b + 128 sum(b), with a - 128 a signed byte
// and b an unsigned one, so one fused byte multiply-add takes 64 values at once. The
// 128 sum(b) goes into b's byte_norm2; the distances come out as the same integers.
// Sixteen candidates at a time: each leaves sixteen partial sums, and a transposed
// add tree turns the sixteen registers into one holding the sixteen dot products in
// candidate order (integer sums, so the order of adding changes nothing).
__attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vnni"), always_inline)) inline __m512i dot_bytes(
    const __m512i* a_less_128, const std::uint8_t* b) {
    return _mm512_dpbusd_epi32(_mm512_dpbusd_epi32(_mm512_setzero_si512(), _mm512_loadu_si512(b), a_less_128[0]),
                               _mm512_loadu_si512(b + 64), a_less_128[1]);
}

// Lanes of x and y summed pairwise so that the result holds half of each, x's and
// y's parts side by side in every 128-bit lane.
__attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vnni"), always_inline)) inline __m512i fold32(__m512i x,
                                                                                                 __m512i y) {
    return _mm512_add_epi32(_mm512_unpacklo_epi32(x, y), _mm512_unpackhi_epi32(x, y));
}
__attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vnni"), always_inline)) inline __m512i fold64(__m512i x,
                                                                                                 __m512i y) {
    return _mm512_add_epi32(_mm512_unpacklo_epi64(x, y), _mm512_unpackhi_epi64(x, y));
}
__attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vnni"), always_inline)) inline __m512i fold128(__m512i x,
                                                                                                  __m512i y) {
    return _mm512_add_epi32(_mm512_shuffle_i32x4(x, y, 0x88), _mm512_shuffle_i32x4(x, y, 0xDD));
}

// Partial sums of the dot products of a with the rows of candidates idx[0..4): each
// 128-bit lane holds one partial sum of each, in order.
__attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vnni"), always_inline)) inline __m512i dot_bytes4(
    const __m512i* a, const std::uint8_t* base, const int* idx) {
    const std::uint8_t* r0 = base + size_t(idx[0]) * kDescriptorLength;
    const std::uint8_t* r1 = base + size_t(idx[1]) * kDescriptorLength;
    const std::uint8_t* r2 = base + size_t(idx[2]) * kDescriptorLength;
    const std::uint8_t* r3 = base + size_t(idx[3]) * kDescriptorLength;
    return fold64(fold32(dot_bytes(a, r0), dot_bytes(a, r1)), fold32(dot_bytes(a, r2), dot_bytes(a, r3)));
}

// The sixteen dot products of a with the rows of candidates idx[0..16), lane q for
// candidate q.
__attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vnni"), always_inline)) inline __m512i dot_bytes16(
    const __m512i* a, const std::uint8_t* base, const int* idx) {
    const __m512i first = fold128(dot_bytes4(a, base, idx), dot_bytes4(a, base, idx + 4));
    return fold128(first, fold128(dot_bytes4(a, base, idx + 8), dot_bytes4(a, base, idx + 12)));
}

// Offers sixteen candidates cand[0..16) (only those of `lanes`) with distances
// `dist`: those within the keeper's limit, and of those, when more than the keeper
// holds pass, only the ones no further than the nearest few of them (one further
// has that many nearer in the group alone, so it could never be kept; ties are
// offered, as their indices decide).
template <class Keeper>
__attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vnni"), always_inline)) inline void offer_sixteen(
    Keeper& b, const int* cand, __m512i dist, __mmask16 lanes) {
    const std::int64_t limit = std::clamp<std::int64_t>(b.limit(), std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max());
    __mmask16 pass = _mm512_mask_cmple_epi32_mask(lanes, dist, _mm512_set1_epi32(std::int32_t(limit)));
    if (pass == 0) return;
    if (__builtin_popcount(unsigned(pass)) > b.holds()) {
        // The distance of the holds()-th nearest passing candidate, counting equal ones.
        __mmask16 left = pass;
        int need = b.holds();
        for (;;) {
            const __m512i m = _mm512_set1_epi32(_mm512_mask_reduce_min_epi32(left, dist));
            const __mmask16 eq = _mm512_mask_cmpeq_epi32_mask(left, dist, m);
            need -= __builtin_popcount(unsigned(eq));
            if (need <= 0) {
                pass = _mm512_mask_cmple_epi32_mask(pass, dist, m);
                break;
            }
            left = __mmask16(left & ~eq);
        }
    }
    alignas(64) std::int32_t d[16];
    _mm512_store_si512(d, dist);
    for (unsigned p = pass; p; p &= p - 1) {
        const int q = __builtin_ctz(p);
        b.offer(cand[q], d[q]);
    }
}

// Norms within these bounds (those of bytes: 0 <= |a|^2 <= 128 * 255^2 and
// -128 * 128^2 <= |b|^2 - 256 sum(b) <= 0) keep every distance and every step of it
// inside 32 bits; the byte search works in 32 bits where they hold.
bool norms_fit_32_bits(const KeyList& from, const KeyList& in) {
    for (std::int64_t v : from.norm2)
        if (v < 0 || v > 128 * 255 * 255) return false;
    for (std::int64_t v : in.byte_norm2)
        if (v < -128 * 128 * 128 || v > 0) return false;
    return true;
}

// The nearest K of a key point's candidates, sixteen lanes each keeping its own
// nearest K, without a branch: a candidate is the key distance * 2^32 + index, so the
// lowest keys are the nearest with ties to the lower index, as BestFew orders them.
// Every lane holds its K lowest; the K lowest of all are among them.
template <int K>
struct LaneFew {
    __m512i low[K], high[K];  // level l: each lane's (l+1)-th lowest; all ones when none

    __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vnni"), always_inline)) inline LaneFew() {
        for (int l = 0; l < K; ++l) low[l] = high[l] = _mm512_set1_epi64(-1);
    }
    // Takes sixteen candidates (only those of `lanes`) with distances 0 <= dist < 2^31.
    __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vnni"), always_inline)) inline void take(
        __m512i index, __m512i dist, __mmask16 lanes) {
        const __m512i none = _mm512_set1_epi32(-1);
        index = _mm512_mask_mov_epi32(none, lanes, index);
        dist = _mm512_mask_mov_epi32(none, lanes, dist);
        // Lane pairs (index, dist) read as one 64-bit key; which lane holds which
        // candidate does not matter.
        __m512i x = _mm512_unpacklo_epi32(index, dist), y = _mm512_unpackhi_epi32(index, dist);
        for (int l = 0; l < K; ++l) {
            const __m512i lx = _mm512_min_epu64(low[l], x), ly = _mm512_min_epu64(high[l], y);
            x = _mm512_max_epu64(low[l], x);
            y = _mm512_max_epu64(high[l], y);
            low[l] = lx;
            high[l] = ly;
        }
    }
    // The K lowest of all lanes, lowest first, into `b`.
    __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vnni"), always_inline)) inline void put(IntFew& b) {
        const __m512i none = _mm512_set1_epi64(-1);
        b.n = 0;
        for (int q = 0; q < K && q < b.k; ++q) {
            const std::uint64_t g = _mm512_reduce_min_epu64(_mm512_min_epu64(low[0], high[0]));
            if (g == ~std::uint64_t(0)) break;
            b.index[b.n] = int(std::uint32_t(g));
            b.d[b.n] = std::int64_t(g >> 32);
            ++b.n;
            // The lane that held it moves up its next lowest (keys are distinct).
            const __m512i gv = _mm512_set1_epi64(std::int64_t(g));
            const __mmask8 in_low = _mm512_cmpeq_epi64_mask(low[0], gv), in_high = _mm512_cmpeq_epi64_mask(high[0], gv);
            for (int l = 0; l + 1 < K; ++l) {
                low[l] = _mm512_mask_mov_epi64(low[l], in_low, low[l + 1]);
                high[l] = _mm512_mask_mov_epi64(high[l], in_high, high[l + 1]);
            }
            low[K - 1] = _mm512_mask_mov_epi64(low[K - 1], in_low, none);
            high[K - 1] = _mm512_mask_mov_epi64(high[K - 1], in_high, none);
        }
    }
};

// The byte search's loop over the key points of `from`. K > 0: the nearest K of
// every key point are kept by LaneFew (Keeper is then IntFew of K); else offered to
// the keeper.
template <int K, class Keeper, class Make, class Store>
__attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vnni"))) void bytes_loop(const KeyList& from,
                                                                                   const KeyList& in,
                                                                                   const Neighbourhood& near,
                                                                                   Make make, Store keep) {
    const std::uint8_t* base = in.bytes.data();
    // The searched norms in 32 bits, by key point and in the scan's order: the scan
    // puts each candidate's norm beside it.
    thread_local std::vector<std::int32_t> norm, norm_by_turn, cand_norm;
    norm.assign(in.byte_norm2.begin(), in.byte_norm2.end());
    norm_by_turn.resize(in.by_turn.index.size());
    for (size_t p = 0; p < norm_by_turn.size(); ++p) norm_by_turn[p] = norm[size_t(in.by_turn.index[p])];
    thread_local std::vector<int> cand;
    // Room for a whole last group past the candidates and the scan's slack.
    if (cand.size() < size_t(in.count) + 16 + kScanSlack) cand.resize(size_t(in.count) + 16 + kScanSlack);
    const double min_cos = std::cos(near.max_turn);
    const __m512i flip = _mm512_set1_epi8(char(0x80));
    for (int i = 0; i < from.count; ++i) {
        const size_t m = neighbour_candidates_paired(from, i, in, near, min_cos, norm_by_turn.data(), norm.data(), cand,
                                                     cand_norm);
        const std::uint8_t* ai = from.bytes.data() + size_t(i) * kDescriptorLength;
        // Flipping the top bit of an unsigned byte gives it less 128, as a signed one.
        const __m512i a[2] = {_mm512_xor_si512(_mm512_loadu_si512(ai), flip),
                              _mm512_xor_si512(_mm512_loadu_si512(ai + 64), flip)};
        const __m512i na = _mm512_set1_epi32(std::int32_t(from.norm2[size_t(i)]));
        Keeper b = make();
        [[maybe_unused]] LaneFew<K == 0 ? 1 : K> lanes_few;
        // Past the last candidate the first one of its group stands in (the buffer
        // may hold indices of another list there); those lanes are never offered.
        if (m % 16 != 0) _mm512_storeu_si512(cand.data() + m, _mm512_set1_epi32(cand[m - m % 16]));
        for (size_t k = 0; k < m; k += 16) {
            const size_t r = std::min<size_t>(16, m - k);
            const int* c = cand.data() + k;
            // A last group of up to eight needs only half the products.
            const __m512i dots = r > 8 ? dot_bytes16(a, base, c)
                                       : fold128(fold128(dot_bytes4(a, base, c), dot_bytes4(a, base, c + 4)),
                                                 _mm512_setzero_si512());
            const __mmask16 lanes = __mmask16((1u << r) - 1);
            const __m512i index = _mm512_maskz_loadu_epi32(lanes, c);
            const __m512i nb = _mm512_maskz_loadu_epi32(lanes, cand_norm.data() + k);
            const __m512i dist = _mm512_sub_epi32(_mm512_add_epi32(na, nb), _mm512_slli_epi32(dots, 1));
            if constexpr (K > 0)
                lanes_few.take(index, dist, lanes);
            else
                offer_sixteen(b, c, dist, lanes);
        }
        if constexpr (K > 0) lanes_few.put(b);
        keep(i, b);
    }
}

template <class Keeper, class Make, class Store>
void search_bytes(const KeyList& from, const KeyList& in, const Neighbourhood& near, Make make, Store keep) {
    if constexpr (std::is_same_v<Keeper, IntFew>) {
        switch (make().k) {
        case 1: bytes_loop<1, Keeper>(from, in, near, make, keep); return;
        case 2: bytes_loop<2, Keeper>(from, in, near, make, keep); return;
        case 3: bytes_loop<3, Keeper>(from, in, near, make, keep); return;
        default: break;
        }
    }
    bytes_loop<0, Keeper>(from, in, near, make, keep);
}

const bool kHaveAvx2 = __builtin_cpu_supports("avx2");
const bool kHaveVnni = kHaveAvx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                       __builtin_cpu_supports("avx512vl") &&
                       __builtin_cpu_supports("avx512vnni");
#endif

std::vector<float> as_floats(const KeyList& k) {
    if (!k.small_values) return k.wide;
    if (k.packed.empty()) return std::vector<float>(k.bytes.begin(), k.bytes.end());
    return std::vector<float>(k.packed.begin(), k.packed.end());
}

// Large values: plain distances in double precision.
template <class Keeper, class Make, class Store>
void search_wide(const KeyList& from, const KeyList& in, const Neighbourhood& near, Make make, Store keep) {
    const std::vector<float> fa = as_floats(from), fb = as_floats(in);
    std::vector<int> cand;
    const double min_cos = std::cos(near.max_turn);
    for (int i = 0; i < from.count; ++i) {
        const float* a = fa.data() + size_t(i) * kDescriptorLength;
        const size_t m = neighbour_candidates(from, i, in, near, min_cos, cand, scan_plain);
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

// Lists of small values: exact integer distances on the best unit allowed.
template <class Keeper, class Make, class Store>
void search_small(const KeyList& from, const KeyList& in, const Neighbourhood& near, SearchUnit unit, Make make,
                  Store keep) {
    const auto use = [unit](SearchUnit u) { return search_unit_available(u) && (unit == SearchUnit::Best || unit == u); };
#ifdef RANKMILL_X86
    if (use(SearchUnit::Bytes) && !from.bytes.empty() && !in.bytes.empty() && norms_fit_32_bits(from, in)) {
        search_bytes<Keeper>(from, in, near, make, keep);
        return;
    }
    if (use(SearchUnit::Avx512)) {
        search_vnni<Keeper>(from, in, near, make, keep);
        return;
    }
    if (use(SearchUnit::Avx2)) {
        search_avx2<Keeper>(from, in, near, make, keep);
        return;
    }
#endif
    search_plain<Keeper>(from, in, near, make, keep);
}

}  // namespace

bool search_unit_available(SearchUnit unit) {
    switch (unit) {
#ifdef RANKMILL_X86
    case SearchUnit::Avx2: return kHaveAvx2;
    case SearchUnit::Avx512:
    case SearchUnit::Bytes: return kHaveVnni;
#endif
    case SearchUnit::Best:
    case SearchUnit::Plain: return true;
    default: return false;
    }
}

std::vector<NearestTwo> nearest_two(const KeyList& from, const KeyList& in, const Neighbourhood& near) {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<NearestTwo> out(size_t(from.count), NearestTwo{-1, inf, inf});
    if (in.count == 0) return out;
    if (from.small_values && in.small_values) {
        search_small<Best2>(from, in, near, SearchUnit::Best, [] { return Best2{}; }, [&](int i, const Best2& b) { store(b, out[size_t(i)]); });
        return out;
    }
    // Wide distances are kept as doubles.
    search_wide<WideFew>(from, in, near, [] { return WideFew(2); }, [&](int i, const WideFew& b) {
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

std::vector<Candidate> nearest_few(const KeyList& from, const KeyList& in, const Neighbourhood& near, int few,
                                   SearchUnit unit) {
    std::vector<Candidate> out;
    few = std::clamp(few, 0, kMaxFew);
    if (in.count == 0 || few == 0) return out;
    out.reserve(size_t(from.count) * size_t(few));
    if (from.small_values && in.small_values)
        search_small<IntFew>(from, in, near, unit, [few] { return IntFew(few); }, [&](int i, const IntFew& b) {
            for (int q = 0; q < b.n; ++q) out.push_back({i, b.index[q], double(b.d[q]), q});
        });
    else
        search_wide<WideFew>(from, in, near, [few] { return WideFew(few); }, [&](int i, const WideFew& b) {
            for (int q = 0; q < b.n; ++q) out.push_back({i, b.index[q], b.d[q], q});
        });
    return out;
}

}  // namespace tavrin::rankmill
