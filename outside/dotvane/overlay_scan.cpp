#include "outside/dotvane/overlay_scan.h"

#include <cstdint>
#include <immintrin.h>

namespace tavrin::fiducial {

namespace {

// Bit p of a dilation map, p within the map.
inline unsigned map_bit(const Long* map, int p) { return (std::uint32_t(map[p >> 5]) >> (p & 31)) & 1u; }

// Whether a spot lands on B's map for its type, at map bit p (inside the map); reads
// both maps rather than branch on the type.
inline unsigned hit_bit(const ExtractView& a, const ExtractView& b, int i, int p) {
    if (!a.spot_types || !b.bot_map) return map_bit(b.top_map, p);
    const Long type = a.spot_types[i];
    return (unsigned(type != 3) & map_bit(b.top_map, p)) | (unsigned(type != 1) & map_bit(b.bot_map, p));
}

// Where A's spot i lands under t: whether it counts (on the grid, in an open block of B)
// and whether it hits B's map for its type.
struct Landing {
    unsigned counts, hit;
};

template <class Transform>
Landing land(const ExtractView& a, const ExtractView& b, const Transform& t, int i) {
    const Point p = t.apply(spot_point(a, i));
    const int row = nearest_cell(p.real());
    const int col = nearest_cell(p.imag());
    const bool on_grid = row >= 1 && col >= 1 && row <= kGridCells && col <= kGridCells;
    // Off the grid, block 1,1 and map pixel 1,1 are read and not counted.
    const int r = on_grid ? row : 1, c = on_grid ? col : 1;
    const Long mean = b.block_mean((r - 1) / 4 + 1, (c - 1) / 4 + 1);
    const unsigned counts = unsigned(on_grid) & unsigned(mean >= 0 && mean < kMaskedBlock);
    return {counts, counts & hit_bit(a, b, i, (r + kMapBorder - 1) * kMapSide + (c + kMapBorder - 1))};
}

// Adds spot i's weight w; false when the hit weight can no longer reach `floor`. Spots
// land on B's open blocks and hit its maps at random, so 0 or the weight is added
// instead of branching (w + 0 is w, so the sums are those of the branches).
inline bool add(Overlay& o, double& remaining, double w, Landing l, double floor) {
    remaining -= w;
    o.total += l.counts ? w : 0.0;
    o.counted += int(l.counts);
    o.hit += l.hit ? w : 0.0;
    return !(o.hit + remaining < floor);
}

// The scan from spot `from` on, `o` and `remaining` as the spots before left them.
template <class Transform>
Overlay scan_from(const ExtractView& a, const ExtractView& b, const Transform& t, double floor, int from, Overlay o,
                  double remaining) {
    for (int i = from; i < a.spot_count; ++i)
        if (!add(o, remaining, spot_weight(a, i), land(a, b, t, i), floor)) return o;  // cannot reach the best any more
    o.complete = true;
    return o;
}

bool has_avx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

// Where four spots from i land (bit l for spot i + l): `land` in four lanes, the same
// arithmetic in the same order (no fused multiply-adds), so the same cells.
__attribute__((target("avx2"))) inline unsigned land4(const ExtractView& a, const ExtractView& b, const Similarity& t, int i,
                                               unsigned& hits) {
    static_assert(sizeof(Long) == 4 && kGridCentre.real() == kGridCentre.imag());
    const __m256d centre = _mm256_set1_pd(kGridCentre.real());
    const auto four = [](const Long* p) __attribute__((target("avx2"))) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    const __m256d qr = _mm256_sub_pd(_mm256_cvtepi32_pd(four(a.spot_rows + i)), centre);
    const __m256d qc = _mm256_sub_pd(_mm256_cvtepi32_pd(four(a.spot_cols + i)), centre);
    const __m256d mr = _mm256_set1_pd(t.m.real()), mi = _mm256_set1_pd(t.m.imag());
    const __m256d pr = _mm256_add_pd(_mm256_add_pd(centre, _mm256_sub_pd(_mm256_mul_pd(mr, qr), _mm256_mul_pd(mi, qc))),
                                     _mm256_set1_pd(t.d.real()));
    const __m256d pc = _mm256_add_pd(_mm256_add_pd(centre, _mm256_add_pd(_mm256_mul_pd(mr, qc), _mm256_mul_pd(mi, qr))),
                                     _mm256_set1_pd(t.d.imag()));
    // nearest_cell, less one: cell rows and columns from 0.
    const __m256d shift = _mm256_set1_pd(1000.5);
    const __m128i c1001 = _mm_set1_epi32(1001);
    const __m128i r0 = _mm_sub_epi32(_mm256_cvttpd_epi32(_mm256_add_pd(pr, shift)), c1001);
    const __m128i col0 = _mm_sub_epi32(_mm256_cvttpd_epi32(_mm256_add_pd(pc, shift)), c1001);
    const __m128i zero = _mm_setzero_si128();
    // On the grid: 0 <= r0, c0 < 256 as unsigned values; off it cell 0, 0 is read.
    const __m128i on_grid = _mm_and_si128(_mm_cmpeq_epi32(_mm_srli_epi32(r0, 8), zero),
                                          _mm_cmpeq_epi32(_mm_srli_epi32(col0, 8), zero));
    const __m128i r = _mm_and_si128(r0, on_grid), c = _mm_and_si128(col0, on_grid);
    const __m128i block = _mm_add_epi32(_mm_srli_epi32(r, 2), _mm_slli_epi32(_mm_srli_epi32(c, 2), 6));
    const __m128i mean = _mm_i32gather_epi32(reinterpret_cast<const int*>(b.block_means), block, 4);
    const __m128i c254 = _mm_set1_epi32(kMaskedBlock - 1);
    const __m128i counts = _mm_and_si128(on_grid, _mm_cmpeq_epi32(_mm_max_epu32(mean, c254), c254));
    const __m128i border = _mm_set1_epi32(kMapBorder);
    const __m128i p =
        _mm_add_epi32(_mm_mullo_epi32(_mm_add_epi32(r, border), _mm_set1_epi32(kMapSide)), _mm_add_epi32(c, border));
    const __m128i word = _mm_srli_epi32(p, 5), bit = _mm_and_si128(p, _mm_set1_epi32(31));
    const __m128i one = _mm_set1_epi32(1);
    const auto map_bits = [&](const Long* map) __attribute__((target("avx2"))) {
        return _mm_and_si128(_mm_srlv_epi32(_mm_i32gather_epi32(reinterpret_cast<const int*>(map), word, 4), bit), one);
    };
    const __m128i top = map_bits(b.top_map);
    __m128i hit = top;
    if (a.spot_types && b.bot_map) {
        const __m128i type = four(a.spot_types + i);
        const __m128i bot = map_bits(b.bot_map);
        const __m128i not3 = _mm_andnot_si128(_mm_cmpeq_epi32(type, _mm_set1_epi32(3)), top);
        const __m128i not1 = _mm_andnot_si128(_mm_cmpeq_epi32(type, one), bot);
        hit = _mm_or_si128(not3, not1);
    }
    hits = unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_and_si128(counts, _mm_cmpeq_epi32(hit, one)))));
    return unsigned(_mm_movemask_ps(_mm_castsi128_ps(counts)));
}

// The scan four spots at a time where AVX2 is there: the landings of four spots at once,
// and their weights added four at a time. Weights are whole numbers, so every sum is
// exact whatever the order of adding, and hit + remaining never grows: it falls below
// the floor within four spots exactly when it is below after them, and only then are
// the four added one by one, to stop where the plain scan stops. Built for AVX2 as a
// whole, so that land4 is inlined (no fused multiply-adds either way).
__attribute__((target("avx2"))) Overlay scan_avx2(const ExtractView& a, const ExtractView& b, const Similarity& t, double all_weight, double floor) {
    Overlay o;
    double remaining = all_weight;
    int i = 0;
    // The weights of the spots whose bit is set, 0 for the others (as the plain scan adds
    // them), and sums of four grouped ((w0 + w1) + (w2 + w3)).
    const __m256i lane_bits = _mm256_setr_epi64x(1, 2, 4, 8);
    const auto of_bits = [&](__m256d w, unsigned bits) __attribute__((target("avx2"))) {
        const __m256i set = _mm256_and_si256(_mm256_set1_epi64x(bits), lane_bits);
        return _mm256_and_pd(w, _mm256_castsi256_pd(_mm256_cmpeq_epi64(set, lane_bits)));
    };
    const auto sum4 = [](__m256d v) __attribute__((target("avx2"))) {
        const __m256d pairs = _mm256_hadd_pd(v, v);  // w0 + w1 twice, w2 + w3 twice
        return _mm_cvtsd_f64(_mm_add_sd(_mm256_castpd256_pd128(pairs), _mm256_extractf128_pd(pairs, 1)));
    };
    for (; i + 4 <= a.spot_count; i += 4) {
        unsigned hits;
        const unsigned counts = land4(a, b, t, i, hits);
        // spot_weight of four spots: the score where it is positive, else 1.
        const __m128i scores = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a.spot_scores + i));
        const __m256d positive = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_cmpgt_epi32(scores, _mm_setzero_si128())));
        const __m256d w = _mm256_blendv_pd(_mm256_set1_pd(1.0), _mm256_cvtepi32_pd(scores), positive);
        const Overlay before = o;
        const double remaining_before = remaining;
        remaining -= sum4(w);
        o.total += sum4(of_bits(w, counts));
        o.counted += __builtin_popcount(counts);
        o.hit += sum4(of_bits(w, hits));
        if (o.hit + remaining < floor) {
            o = before;
            remaining = remaining_before;
            alignas(32) double wl[4];
            _mm256_store_pd(wl, w);
            for (int l = 0; l < 4; ++l)
                if (!add(o, remaining, wl[l], {(counts >> l) & 1u, (hits >> l) & 1u}, floor)) return o;
        }
    }
    return scan_from(a, b, t, floor, i, o, remaining);
}

}  // namespace

double total_weight(const ExtractView& a) {
    double w = 0;
    for (int i = 0; i < a.spot_count; ++i) w += spot_weight(a, i);
    return w;
}

Overlay scan_overlay(const ExtractView& a, const ExtractView& b, const Similarity& t, double all_weight, double floor) {
    return has_avx2() ? scan_avx2(a, b, t, all_weight, floor) : scan_from(a, b, t, floor, 0, {}, all_weight);
}

Overlay scan_overlay(const ExtractView& a, const ExtractView& b, const Affine& t, double all_weight, double floor) {
    return scan_from(a, b, t, floor, 0, {}, all_weight);
}

Overlay spot_overlay(const ExtractView& a, const ExtractView& b, const Similarity& t, double floor) {
    return scan_overlay(a, b, t, total_weight(a), floor);
}

Overlay spot_overlay(const ExtractView& a, const ExtractView& b, const Affine& t) {
    return scan_overlay(a, b, t, total_weight(a), -1);
}

}  // namespace tavrin::fiducial
