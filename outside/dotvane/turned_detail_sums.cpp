#include "outside/dotvane/turned_detail_sums.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <immintrin.h>

namespace tavrin::fiducial {

namespace {

constexpr int kN = kBlockSide;
constexpr double kCentre = (kN - 1) / 2.0;  // block coordinate of the grid centre, from 0
constexpr float kLast = float(kN - 1);

// Where column j of A starts on B, in block coordinates. Block i from 0 lies at cell
// 4i + 2.5; in block coordinates the map keeps its linear part and divides the shift by
// 4. Down a column of A the image moves by a fixed step, so each column starts once and
// steps.
float start_row(const Affine& t, int j) { return float(kCentre + t.rr * (0 - kCentre) + t.rc * (j - kCentre) + t.d.real() / 4.0); }
float start_col(const Affine& t, int j) { return float(kCentre + t.cr * (0 - kCentre) + t.cc * (j - kCentre) + t.d.imag() / 4.0); }

DetailSums sums_plain(const Detail& da, const Detail& db, const Affine& t, int stride) {
    const float step_i = float(t.rr * stride), step_j = float(t.cr * stride);
    DetailSums s;
    for (int j = 0; j < kN; j += stride) {
        float qi = start_row(t, j), qj = start_col(t, j);
        // Sums of one column in float (at most 64 terms), the totals in double.
        float cx = 0, cy = 0, cxx = 0, cyy = 0, cxy = 0;
        const float* a_col = da.value.data() + kN * j;
        const unsigned char* a_open = da.open.data() + kN * j;
        for (int i = 0; i < kN; i += stride, qi += step_i, qj += step_j) {
            if (!(qi >= 0 && qj >= 0 && qi < kLast && qj < kLast) || !a_open[i]) continue;
            const int i0 = int(qi), j0 = int(qj);
            const int k = i0 + kN * j0;
            if (!db.quad_open[size_t(k)]) continue;
            const float fi = qi - float(i0), fj = qj - float(j0);
            const float* p = db.value.data() + k;
            const float y = (1 - fj) * ((1 - fi) * p[0] + fi * p[1]) + fj * ((1 - fi) * p[kN] + fi * p[kN + 1]);
            const float x = a_col[i];
            cx += x, cy += y, cxx += x * x, cyy += y * y, cxy += x * y;
            ++s.n;
        }
        s.x += cx, s.y += cy, s.xx += cxx, s.yy += cyy, s.xy += cxy;
    }
    return s;
}

// Eight columns of A side by side, one per lane (AVX2): each lane steps down its column
// and adds to its sums exactly as the plain loop does; a block that does not count adds
// +0, which leaves a sum as it is (a sum that starts at +0 never becomes -0). The
// columns' sums then go to the totals in column order.
__attribute__((target("avx2"))) DetailSums sums_avx2(const Detail& da, const Detail& db, const Affine& t, int stride) {
    const __m256 step_i = _mm256_set1_ps(float(t.rr * stride)), step_j = _mm256_set1_ps(float(t.cr * stride));
    const __m256 zero = _mm256_setzero_ps(), last = _mm256_set1_ps(kLast), one = _mm256_set1_ps(1.0f);
    const __m256i bias = _mm256_set1_epi32(INT32_MIN);  // unsigned order as signed order
    const __m256i open_limit = _mm256_set1_epi32(kMaskedBlock ^ INT32_MIN);
    const __m256i low_byte = _mm256_set1_epi32(0xFF);
    const int* a_means = reinterpret_cast<const int*>(da.means.data());
    const int* quad = reinterpret_cast<const int*>(db.quad_open.data());  // read as 4 bytes, the first kept
    const float* b = db.value.data();
    std::array<int, kN> columns;
    int n_columns = 0;
    for (int j = 0; j < kN; j += stride) columns[size_t(n_columns++)] = j;
    DetailSums s;
    for (int g = 0; g < n_columns; g += 8) {
        const int lanes = std::min(8, n_columns - g);
        alignas(32) float qi0[8], qj0[8];
        alignas(32) int base[8];
        for (int l = 0; l < 8; ++l) {
            const int j = columns[size_t(g + std::min(l, lanes - 1))];  // spare lanes repeat the last column
            qi0[l] = start_row(t, j), qj0[l] = start_col(t, j), base[l] = kN * j;
        }
        __m256 qi = _mm256_load_ps(qi0), qj = _mm256_load_ps(qj0);
        __m256i a_at = _mm256_load_si256(reinterpret_cast<const __m256i*>(base));
        const __m256i a_step = _mm256_set1_epi32(stride);
        __m256 cx = zero, cy = zero, cxx = zero, cyy = zero, cxy = zero;
        __m256i cn = _mm256_setzero_si256();
        for (int i = 0; i < kN; i += stride, qi = _mm256_add_ps(qi, step_i), qj = _mm256_add_ps(qj, step_j),
                 a_at = _mm256_add_epi32(a_at, a_step)) {
            const __m256 inside = _mm256_and_ps(
                _mm256_and_ps(_mm256_cmp_ps(qi, zero, _CMP_GE_OQ), _mm256_cmp_ps(qj, zero, _CMP_GE_OQ)),
                _mm256_and_ps(_mm256_cmp_ps(qi, last, _CMP_LT_OQ), _mm256_cmp_ps(qj, last, _CMP_LT_OQ)));
            const __m256i a_open = _mm256_cmpgt_epi32(open_limit, _mm256_xor_si256(_mm256_i32gather_epi32(a_means, a_at, 4), bias));
            const __m256i i0 = _mm256_cvttps_epi32(qi), j0 = _mm256_cvttps_epi32(qj);
            // Blocks off B read block 0 (and do not count).
            const __m256i k = _mm256_and_si256(_mm256_castps_si256(inside), _mm256_add_epi32(i0, _mm256_slli_epi32(j0, 6)));
            const __m256i quad_open = _mm256_cmpgt_epi32(
                _mm256_and_si256(_mm256_i32gather_epi32(quad, k, 1), low_byte), _mm256_setzero_si256());
            const __m256 counts = _mm256_and_ps(inside, _mm256_castsi256_ps(_mm256_and_si256(a_open, quad_open)));
            const __m256 fi = _mm256_sub_ps(qi, _mm256_cvtepi32_ps(i0)), fj = _mm256_sub_ps(qj, _mm256_cvtepi32_ps(j0));
            const __m256 gi = _mm256_sub_ps(one, fi), gj = _mm256_sub_ps(one, fj);
            const __m256 p0 = _mm256_i32gather_ps(b, k, 4), p1 = _mm256_i32gather_ps(b + 1, k, 4);
            const __m256 p2 = _mm256_i32gather_ps(b + kN, k, 4), p3 = _mm256_i32gather_ps(b + kN + 1, k, 4);
            const __m256 y = _mm256_and_ps(counts, _mm256_add_ps(_mm256_mul_ps(gj, _mm256_add_ps(_mm256_mul_ps(gi, p0), _mm256_mul_ps(fi, p1))),
                                                                 _mm256_mul_ps(fj, _mm256_add_ps(_mm256_mul_ps(gi, p2), _mm256_mul_ps(fi, p3)))));
            const __m256 x = _mm256_and_ps(counts, _mm256_i32gather_ps(da.value.data(), a_at, 4));
            cx = _mm256_add_ps(cx, x), cy = _mm256_add_ps(cy, y);
            cxx = _mm256_add_ps(cxx, _mm256_mul_ps(x, x)), cyy = _mm256_add_ps(cyy, _mm256_mul_ps(y, y));
            cxy = _mm256_add_ps(cxy, _mm256_mul_ps(x, y));
            cn = _mm256_sub_epi32(cn, _mm256_castps_si256(counts));
        }
        alignas(32) float lx[8], ly[8], lxx[8], lyy[8], lxy[8];
        alignas(32) int ln[8];
        _mm256_store_ps(lx, cx), _mm256_store_ps(ly, cy), _mm256_store_ps(lxx, cxx);
        _mm256_store_ps(lyy, cyy), _mm256_store_ps(lxy, cxy);
        _mm256_store_si256(reinterpret_cast<__m256i*>(ln), cn);
        for (int l = 0; l < lanes; ++l)
            s.x += lx[l], s.y += ly[l], s.xx += lxx[l], s.yy += lyy[l], s.xy += lxy[l], s.n += ln[l];
    }
    return s;
}

}  // namespace

DetailSums turned_detail_sums(const Detail& a, const Detail& b, const Affine& t, int stride) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? sums_avx2(a, b, t, stride) : sums_plain(a, b, t, stride);
}

}  // namespace tavrin::fiducial
