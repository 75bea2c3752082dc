#include "masked_correlation.h"

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PAIRSCANX_X86 1
#endif

namespace tavrin::pairscanx {

namespace {

OverlapSums sums_plain(const Level& a, const Level& b, int dy, int dx, const Region& w) {
    OverlapSums s;
    for (int r = w.row0; r < w.row1; ++r) {
        const std::int64_t ka = a.at(r, 0), kb = b.at(r + dy, dx);
        for (int c = w.col0; c < w.col1; ++c) {
            const std::int64_t va = a.value[size_t(ka + c)], vb = b.value[size_t(kb + c)];
            const std::int64_t ma = a.unit[size_t(ka + c)], mb = b.unit[size_t(kb + c)];
            s.n += ma * mb;
            s.sa += va * mb;
            s.sb += vb * ma;
            s.saa += va * va * mb;
            s.sbb += vb * vb * ma;
            s.sab += va * vb;
        }
    }
    return s;
}

#ifdef PAIRSCANX_X86
__attribute__((target("avx2"))) std::int64_t lane_sum(__m256i v) {
    const __m128i h = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    const __m128i q = _mm_add_epi32(h, _mm_shuffle_epi32(h, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_cvtsi128_si32(_mm_add_epi32(q, _mm_shuffle_epi32(q, _MM_SHUFFLE(2, 3, 0, 1))));
}

__attribute__((target("avx2"), always_inline)) inline __m256i load16(const std::vector<std::int16_t>& v,
                                                                     std::int64_t k) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v.data() + k));
}

// Sixteen cells at a time; masked cells hold 0, so a product with a masked partner is
// taken out by the partner's 0/-1 mask.
__attribute__((target("avx2"))) OverlapSums sums_avx2(const Level& a, const Level& b, int dy, int dx,
                                                      const Region& w) {
    const __m256i ones = _mm256_set1_epi16(1);
    __m256i n = _mm256_setzero_si256(), sa = n, sb = n, saa = n, sbb = n, sab = n;
    for (int r = w.row0; r < w.row1; ++r) {
        const std::int64_t ka = a.at(r, 0), kb = b.at(r + dy, dx);
        for (int c = w.col0; c < w.col1; c += 16) {
            const __m256i va = load16(a.value, ka + c), vb = load16(b.value, kb + c);
            const __m256i ua = load16(a.unit, ka + c), fa = load16(a.all_ones, ka + c),
                          fb = load16(b.all_ones, kb + c);
            const __m256i a_on_b = _mm256_and_si256(va, fb), b_on_a = _mm256_and_si256(vb, fa);
            n = _mm256_add_epi32(n, _mm256_madd_epi16(_mm256_and_si256(ua, fb), ones));
            sa = _mm256_add_epi32(sa, _mm256_madd_epi16(a_on_b, ones));
            sb = _mm256_add_epi32(sb, _mm256_madd_epi16(b_on_a, ones));
            saa = _mm256_add_epi32(saa, _mm256_madd_epi16(a_on_b, a_on_b));
            sbb = _mm256_add_epi32(sbb, _mm256_madd_epi16(b_on_a, b_on_a));
            sab = _mm256_add_epi32(sab, _mm256_madd_epi16(va, vb));
        }
    }
    return {lane_sum(n), lane_sum(sa), lane_sum(sb), lane_sum(saa), lane_sum(sbb), lane_sum(sab)};
}

const bool kHaveAvx2 = __builtin_cpu_supports("avx2");
#endif

}  // namespace

std::int64_t unmasked_in(const Level& l, const Region& w) {
    std::int64_t n = 0;
    for (int r = w.row0; r < w.row1; ++r)
        for (int c = w.col0; c < w.col1; ++c) n += l.unit[size_t(l.at(r, c))];
    return n;
}

OverlapSums overlap_sums(const Level& a, const Level& b, int dy, int dx) {
    return overlap_sums(a, b, dy, dx, Region{0, a.rows, 0, a.cols});
}

OverlapSums overlap_sums(const Level& a, const Level& b, int dy, int dx, const Region& w) {
#ifdef PAIRSCANX_X86
    // Whole vectors only: the region's width must be a multiple of 16 (cells past the
    // level's last column are masked padding and add nothing).
    if (kHaveAvx2 && (w.col1 - w.col0) % 16 == 0) return sums_avx2(a, b, dy, dx, w);
#endif
    return sums_plain(a, b, dy, dx, w);
}

ShiftScore correlation(const OverlapSums& s, std::int64_t min_overlap) {
    ShiftScore out;
    out.overlap = s.n;
    if (s.n < std::max<std::int64_t>(min_overlap, 3)) return out;
    const double n = double(s.n);
    const double va = n * double(s.saa) - double(s.sa) * double(s.sa);
    const double vb = n * double(s.sbb) - double(s.sb) * double(s.sb);
    if (!(va > 0) || !(vb > 0)) return out;  // a flat side has no defined correlation
    out.r = (n * double(s.sab) - double(s.sa) * double(s.sb)) / std::sqrt(va * vb);
    out.valid = true;
    return out;
}

ShiftScore best_shift(const Level& a, const Level& b, int cy, int cx, int range, double min_overlap) {
    const auto need = std::int64_t(std::ceil(min_overlap * std::min(a.unmasked, b.unmasked)));
    return best_shift_in(a, b, Region{0, a.rows, 0, a.cols}, cy, cx, range, need);
}

namespace {

// The best of the shifts around (cy, cx), `range` each way, whose sums `sums_at(dy, dx)`
// gives: the order and the choice of best_shift_in.
template <class SumsAt>
ShiftScore best_of(int cy, int cx, int range, int pad, std::int64_t need, SumsAt sums_at) {
    ShiftScore best;
    for (int dy = cy - range; dy <= cy + range; ++dy)
        for (int dx = cx - range; dx <= cx + range; ++dx) {
            if (std::abs(dy) > pad || std::abs(dx) > pad) continue;
            ShiftScore s = correlation(sums_at(dy, dx), need);
            if (!s.valid || (best.valid && s.r <= best.r)) continue;
            s.dy = dy;
            s.dx = dx;
            best = s;
        }
    return best;
}

OverlapSums operator+(const OverlapSums& x, const OverlapSums& y) {
    return {x.n + y.n, x.sa + y.sa, x.sb + y.sb, x.saa + y.saa, x.sbb + y.sbb, x.sab + y.sab};
}

// The quarters of a fine level, in the order of BlockGrid::quarter_unmasked.
std::array<Region, 4> quarters_of(const Level& a) {
    const int hr = a.rows / 2, hc = a.cols / 2;
    return {Region{0, hr, 0, hc}, Region{0, hr, hc, a.cols}, Region{hr, a.rows, 0, hc}, Region{hr, a.rows, hc, a.cols}};
}

}  // namespace

ShiftScore best_shift_in(const Level& a, const Level& b, const Region& w, int cy, int cx, int range,
                         std::int64_t need) {
    return best_of(cy, cx, range, b.pad, need, [&](int dy, int dx) { return overlap_sums(a, b, dy, dx, w); });
}

double compare_grids(const BlockGrid& a, const BlockGrid& b, const ScanSettings& settings, int pool_rows,
                     int pool_cols) {
    const ShiftScore coarse = best_shift(a.coarse, b.coarse, 0, 0, settings.coarse_range, settings.min_overlap);
    if (!coarse.valid) return 0;
    if (settings.part_range <= 0) {
        const ShiftScore fine = best_shift(a.fine, b.fine, coarse.dy * pool_rows, coarse.dx * pool_cols,
                                           settings.fine_range, settings.min_overlap);
        return fine.valid ? fine.r : coarse.r;
    }

    // The whole grid's sums of a shift are those of its four quarters added up (whole
    // numbers: the same to the last bit). They are kept, so the quarters' own search
    // below, whose shifts mostly lie inside the whole grid's, sums each shift once.
    const Level& fa = a.fine;
    const std::array<Region, 4> quarters = quarters_of(fa);
    const int cy = coarse.dy * pool_rows, cx = coarse.dx * pool_cols, range = settings.fine_range;
    const int side = 2 * range + 1;
    thread_local std::vector<std::array<OverlapSums, 4>> kept;
    kept.assign(size_t(side) * size_t(side), {});
    auto kept_at = [&](int dy, int dx) -> std::array<OverlapSums, 4>* {
        if (std::abs(dy - cy) > range || std::abs(dx - cx) > range) return nullptr;
        return &kept[size_t(dy - cy + range) * size_t(side) + size_t(dx - cx + range)];
    };
    const auto need = std::int64_t(std::ceil(settings.min_overlap * std::min(fa.unmasked, b.fine.unmasked)));
    const ShiftScore fine = best_of(cy, cx, range, b.fine.pad, need, [&](int dy, int dx) {
        std::array<OverlapSums, 4>& q = *kept_at(dy, dx);
        for (size_t k = 0; k < 4; ++k) q[k] = overlap_sums(fa, b.fine, dy, dx, quarters[k]);
        return q[0] + q[1] + q[2] + q[3];
    });
    if (!fine.valid) return coarse.r;

    // Each quarter of a may sit a little apart from the others (a slight turn or zoom
    // between the views): it finds its own shift near the whole grid's, and the score
    // is the overlap-weighted mean of the quarters' correlations.
    double weighted = 0, weight = 0;
    for (size_t k = 0; k < 4; ++k) {
        const Region& w = quarters[k];
        // A quarter that meets little of b (b masked there) says nothing about the pair.
        const auto need_q = std::int64_t(std::ceil(settings.min_overlap * double(a.quarter_unmasked[k])));
        const ShiftScore q = best_of(fine.dy, fine.dx, settings.part_range, b.fine.pad,
                                     std::max<std::int64_t>(need_q, 16), [&](int dy, int dx) {
                                         const auto* known = kept_at(dy, dx);
                                         return known ? (*known)[k] : overlap_sums(fa, b.fine, dy, dx, w);
                                     });
        if (!q.valid) continue;
        weighted += double(q.overlap) * q.r;
        weight += double(q.overlap);
    }
    return weight > 0 ? weighted / weight : fine.r;
}

}  // namespace tavrin::pairscanx
