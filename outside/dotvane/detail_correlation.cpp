#include "outside/dotvane/detail_store.h"
#include "outside/dotvane/turned_detail_sums.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>

namespace tavrin::fiducial {

namespace {

constexpr int kN = kBlockSide;
constexpr double kCentre = (kN - 1) / 2.0;  // block coordinate of the grid centre, from 0

// Block (i, j) from 0, in the column-after-column layout.
inline int at(int i, int j) { return i + kN * j; }

// The Pearson correlation from its sums; invalid below `min_pairs` (scaled by the stride)
// or when either side is flat.
DetailCorrelation pearson(double sx, double sy, double sxx, double syy, double sxy, int n, int min_pairs, int stride) {
    DetailCorrelation out;
    if (n < std::max(min_pairs / (stride * stride), 3)) return out;
    const double vx = sxx - sx * sx / n, vy = syy - sy * sy / n;
    if (vx <= 1e-6 * n || vy <= 1e-6 * n) return out;
    out.r = std::clamp((sxy - sx * sy / n) / std::sqrt(vx * vy), -0.999999, 1.0);
    out.valid = true;
    return out;
}


// Four lanes of the straight correlation's sums (SSE2, which every x86-64 has). Each
// lane does in order what the plain loop does for its rows, so the sums come out the
// same bit for bit.
struct Weights {
    __m128 w00, w10, w01, w11;
};

__m128 load4(const float* p) { return _mm_loadu_ps(p); }
// p[0], p[2], p[4], p[6] and p[1], p[3], p[5], p[7].
__m128 even4(const float* p) { return _mm_shuffle_ps(_mm_loadu_ps(p), _mm_loadu_ps(p + 4), _MM_SHUFFLE(2, 0, 2, 0)); }
__m128 odd4(const float* p) { return _mm_shuffle_ps(_mm_loadu_ps(p), _mm_loadu_ps(p + 4), _MM_SHUFFLE(3, 1, 3, 1)); }

// a[k] & b[k] (0 or 1) as floats, for k = 0..3 and for k = 0, 2, 4, 6.
__m128 mask4(const unsigned char* a, const unsigned char* b) {
    std::uint32_t va, vb;
    std::memcpy(&va, a, 4);
    std::memcpy(&vb, b, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i m = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(va & vb)), zero);
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(m, zero));
}
__m128 even_mask4(const unsigned char* a, const unsigned char* b) {
    std::uint64_t va, vb;
    std::memcpy(&va, a, 8);
    std::memcpy(&vb, b, 8);
    const __m128i m = _mm_and_si128(_mm_cvtsi64_si128(std::int64_t(va & vb)), _mm_set1_epi16(0x00FF));
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(m, _mm_setzero_si128()));
}

struct Lanes {
    __m128 x = _mm_setzero_ps(), y = x, xx = x, yy = x, xy = x, n = x;
    // One block of A per lane (value a, open mask fm) against B's four neighbours.
    void add(__m128 a, __m128 p0, __m128 p1, __m128 p2, __m128 p3, __m128 fm, const Weights& w) {
        const __m128 bilinear = _mm_add_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(w.w00, p0), _mm_mul_ps(w.w10, p1)), _mm_mul_ps(w.w01, p2)),
            _mm_mul_ps(w.w11, p3));
        const __m128 vx = _mm_mul_ps(a, fm);
        const __m128 vy = _mm_mul_ps(fm, bilinear);
        x = _mm_add_ps(x, vx);
        y = _mm_add_ps(y, vy);
        xx = _mm_add_ps(xx, _mm_mul_ps(vx, vx));
        yy = _mm_add_ps(yy, _mm_mul_ps(vy, vy));
        xy = _mm_add_ps(xy, _mm_mul_ps(vx, vy));
        n = _mm_add_ps(n, fm);
    }
    void store(float* cx, float* cy, float* cxx, float* cyy, float* cxy, float* cn) const {
        _mm_storeu_ps(cx, x), _mm_storeu_ps(cy, y), _mm_storeu_ps(cxx, xx);
        _mm_storeu_ps(cyy, yy), _mm_storeu_ps(cxy, xy), _mm_storeu_ps(cn, n);
    }
};

// One column of A in the straight correlation: its values and open marks, the run of B
// under it (and the next column of B), and the bilinear weights.
struct StraightColumn {
    const float* a;
    const unsigned char* a_open;
    const float* b;
    const unsigned char* b_quad;
    float w00, w10, w01, w11;
};

// The four lanes' sums of one column.
struct ColumnSums {
    float x[4], y[4], xx[4], yy[4], xy[4], n[4];
};

// The whole groups of four rows of one column; returns the row after the last group.
int add_groups(const StraightColumn& c, int i, int i_end, int stride, ColumnSums& s) {
    const Weights w{_mm_set1_ps(c.w00), _mm_set1_ps(c.w10), _mm_set1_ps(c.w01), _mm_set1_ps(c.w11)};
    Lanes lanes;
    if (stride == 1)
        for (; i + 3 < i_end; i += 4)
            lanes.add(load4(c.a + i), load4(c.b + i), load4(c.b + i + 1), load4(c.b + i + kN),
                      load4(c.b + i + kN + 1), mask4(c.a_open + i, c.b_quad + i), w);
    else
        for (; i + 3 * stride < i_end; i += 4 * stride)
            lanes.add(even4(c.a + i), even4(c.b + i), odd4(c.b + i), even4(c.b + i + kN), odd4(c.b + i + kN),
                      even_mask4(c.a_open + i, c.b_quad + i), w);
    lanes.store(s.x, s.y, s.xx, s.yy, s.xy, s.n);
    return i;
}

// Two columns at once, one in each half of an AVX register: each half does exactly
// what add_groups does for its column, so the sums are the same bit for bit.
__attribute__((target("avx"))) inline __m256 pair4(__m128 lo, __m128 hi) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(lo), hi, 1);
}
__attribute__((target("avx"))) inline __m256 load_pair(const float* p, const float* q) {
    return pair4(_mm_loadu_ps(p), _mm_loadu_ps(q));
}

// From [c0..c3 | d0..d3] and [c4..c7 | d4..d7]: the even (odd) entries of each column,
// one shuffle within the halves.
__attribute__((target("avx"))) inline __m256 evens(__m256 lo, __m256 hi) {
    return _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
}
__attribute__((target("avx"))) inline __m256 odds(__m256 lo, __m256 hi) {
    return _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
}

__attribute__((target("avx"))) int add_groups_pair(const StraightColumn& c, const StraightColumn& d, int i, int i_end,
                                                   int stride, ColumnSums& s, ColumnSums& t) {
    const __m256 w00 = pair4(_mm_set1_ps(c.w00), _mm_set1_ps(d.w00));
    const __m256 w10 = pair4(_mm_set1_ps(c.w10), _mm_set1_ps(d.w10));
    const __m256 w01 = pair4(_mm_set1_ps(c.w01), _mm_set1_ps(d.w01));
    const __m256 w11 = pair4(_mm_set1_ps(c.w11), _mm_set1_ps(d.w11));
    __m256 x = _mm256_setzero_ps(), y = x, xx = x, yy = x, xy = x, n = x;
    const auto add = [&](__m256 a, __m256 p0, __m256 p1, __m256 p2, __m256 p3, __m256 fm)
                         __attribute__((target("avx"))) {
        const __m256 bilinear = _mm256_add_ps(
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(w00, p0), _mm256_mul_ps(w10, p1)), _mm256_mul_ps(w01, p2)),
            _mm256_mul_ps(w11, p3));
        const __m256 vx = _mm256_mul_ps(a, fm);
        const __m256 vy = _mm256_mul_ps(fm, bilinear);
        x = _mm256_add_ps(x, vx);
        y = _mm256_add_ps(y, vy);
        xx = _mm256_add_ps(xx, _mm256_mul_ps(vx, vx));
        yy = _mm256_add_ps(yy, _mm256_mul_ps(vy, vy));
        xy = _mm256_add_ps(xy, _mm256_mul_ps(vx, vy));
        n = _mm256_add_ps(n, fm);
    };
    if (stride == 1)
        for (; i + 3 < i_end; i += 4)
            add(load_pair(c.a + i, d.a + i), load_pair(c.b + i, d.b + i), load_pair(c.b + i + 1, d.b + i + 1),
                load_pair(c.b + i + kN, d.b + i + kN), load_pair(c.b + i + kN + 1, d.b + i + kN + 1),
                pair4(mask4(c.a_open + i, c.b_quad + i), mask4(d.a_open + i, d.b_quad + i)));
    else
        for (; i + 3 * stride < i_end; i += 4 * stride) {
            const __m256 a_lo = load_pair(c.a + i, d.a + i), a_hi = load_pair(c.a + i + 4, d.a + i + 4);
            const __m256 b_lo = load_pair(c.b + i, d.b + i), b_hi = load_pair(c.b + i + 4, d.b + i + 4);
            const __m256 n_lo = load_pair(c.b + i + kN, d.b + i + kN), n_hi = load_pair(c.b + i + kN + 4, d.b + i + kN + 4);
            add(evens(a_lo, a_hi), evens(b_lo, b_hi), odds(b_lo, b_hi), evens(n_lo, n_hi), odds(n_lo, n_hi),
                pair4(even_mask4(c.a_open + i, c.b_quad + i), even_mask4(d.a_open + i, d.b_quad + i)));
        }
    const auto store = [](__m256 v, float* lo, float* hi) __attribute__((target("avx"))) {
        _mm_storeu_ps(lo, _mm256_castps256_ps128(v));
        _mm_storeu_ps(hi, _mm256_extractf128_ps(v, 1));
    };
    store(x, s.x, t.x), store(y, s.y, t.y), store(xx, s.xx, t.xx);
    store(yy, s.yy, t.yy), store(xy, s.xy, t.xy), store(n, s.n, t.n);
    return i;
}

// The rows past the last whole group, to lanes 0, 1, 2 in turn.
void add_tail(const StraightColumn& c, int i, int i_end, int stride, ColumnSums& s) {
    for (int l = 0; i < i_end; i += stride, ++l) {
        const float fm = float(c.a_open[i] & c.b_quad[i]);
        const float* p = c.b + i;
        const float x = c.a[i] * fm;
        const float y = fm * (c.w00 * p[0] + c.w10 * p[1] + c.w01 * p[kN] + c.w11 * p[kN + 1]);
        s.x[l] += x, s.y[l] += y, s.xx[l] += x * x, s.yy[l] += y * y, s.xy[l] += x * y;
        s.n[l] += fm;
    }
}

bool has_avx() {
    static const bool avx = __builtin_cpu_supports("avx");
    return avx;
}

// A zoom across the body with a shift (no turn, no zoom down): a column of A lands on
// one column position of B and moves down it by whole blocks, so the bilinear weights
// and the run of B's blocks are fixed per column, and masked blocks drop out by a
// factor 0 or 1 (their detail is 0) instead of a branch. Four runs of sums per column,
// one per vector lane, so the adds do not wait on each other: lane l takes rows
// i_begin + (4k + l) * stride. The order of the sums is fixed (and the same with or
// without AVX), so the outcome is the same on every run.
DetailCorrelation correlate_straight(const Detail& da, const Detail& db, const Affine& t, int min_pairs, int stride) {
    constexpr int kLast = kN - 1;
    const double q0 = t.d.real() / 4.0;  // row of B under A's block row 0
    const double fl = std::floor(q0);
    const float fi = float(q0 - fl);
    const int i_shift = int(fl);
    // A's rows i with 0 <= i + q0 < kLast, from a multiple of the stride.
    int i_begin = std::max(0, int(std::ceil(-q0)));
    i_begin = (i_begin + stride - 1) / stride * stride;
    const int i_end = std::min(kN, int(std::ceil(kLast - q0)));
    std::array<StraightColumn, kN> columns;
    int n_columns = 0;
    for (int j = 0; j < kN; j += stride) {
        const float qj = float(kCentre + t.cc * (j - kCentre) + t.d.imag() / 4.0);
        if (!(qj >= 0 && qj < float(kLast))) continue;
        const int j0 = int(qj);
        const float fj = qj - float(j0);
        columns[size_t(n_columns++)] = {da.value.data() + kN * j, da.open.data() + kN * j,
                                        db.value.data() + kN * j0 + i_shift, db.quad_open.data() + kN * j0 + i_shift,
                                        (1 - fj) * (1 - fi), (1 - fj) * fi, fj * (1 - fi), fj * fi};
    }
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    int n = 0;
    const auto total = [&](const ColumnSums& c) {
        for (int l = 0; l < 4; ++l)
            sx += c.x[l], sy += c.y[l], sxx += c.xx[l], syy += c.yy[l], sxy += c.xy[l], n += int(c.n[l]);
    };
    const bool avx = has_avx();
    for (int k = 0; k < n_columns;) {
        ColumnSums s, u;
        if (avx && k + 1 < n_columns) {
            const int i = add_groups_pair(columns[size_t(k)], columns[size_t(k + 1)], i_begin, i_end, stride, s, u);
            add_tail(columns[size_t(k)], i, i_end, stride, s);
            add_tail(columns[size_t(k + 1)], i, i_end, stride, u);
            total(s);
            total(u);
            k += 2;
        } else {
            add_tail(columns[size_t(k)], add_groups(columns[size_t(k)], i_begin, i_end, stride, s), i_end, stride, s);
            total(s);
            k += 1;
        }
    }
    return pearson(sx, sy, sxx, syy, sxy, n, min_pairs, stride);
}

// `stride` 2 takes every other block row and column of A, for ranking alignments.
DetailCorrelation correlate_any(const Detail* da, const Detail& db, const Affine& t, int min_pairs, int stride) {
    DetailCorrelation out;
    if (da->flat || db.flat) return out;
    if (t.rr == 1 && t.rc == 0 && t.cr == 0) return correlate_straight(*da, db, t, min_pairs, stride);
    const DetailSums s = turned_detail_sums(*da, db, t, stride);
    return pearson(s.x, s.y, s.xx, s.yy, s.xy, s.n, min_pairs, stride);
}

}  // namespace

DetailCorrelation correlate_details(const Detail& a, const Detail& b, const Affine& t, int min_pairs, int stride) {
    return correlate_any(&a, b, t, min_pairs, stride);
}

DetailCorrelation detail_correlation(const ExtractView& a, const ExtractView& b, const Affine& t, int min_pairs,
                                     int stride) {
    const Detail& da = cached_detail(a.block_means);
    const Detail& db = cached_detail(b.block_means);
    return correlate_any(&da, db, t, min_pairs, std::clamp(stride, 1, 4));
}

}  // namespace tavrin::fiducial
