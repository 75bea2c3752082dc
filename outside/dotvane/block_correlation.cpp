#include "outside/dotvane/block_correlation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <immintrin.h>

namespace tavrin::fiducial {

namespace {

// Block positions run in fixed point, 1/65536 of a block; the bilinear weights in
// 1/256. Integer arithmetic keeps the loop short, and the identity lands exactly on
// B's block centres, so an extract correlates with itself at exactly 1.
constexpr int kFrac = 16;
constexpr std::int64_t kOne = std::int64_t(1) << kFrac;


std::int64_t fixed(double v) { return std::llround(v * double(kOne)); }

// Narrows the steps k in [k_lo, k_hi] to those where lo <= p0 + k * d <= hi.
void narrow(int& k_lo, int& k_hi, std::int64_t p0, std::int64_t d, std::int64_t lo, std::int64_t hi) {
    if (d == 0) {
        if (p0 < lo || p0 > hi) k_hi = k_lo - 1;
        return;
    }
    auto floor_div = [](std::int64_t num, std::int64_t den) {
        std::int64_t q = num / den;
        if ((num % den != 0) && ((num < 0) != (den < 0))) --q;
        return q;
    };
    auto ceil_div = [&](std::int64_t num, std::int64_t den) { return -floor_div(-num, den); };
    std::int64_t first, last;
    if (d > 0) {
        first = ceil_div(lo - p0, d);
        last = floor_div(hi - p0, d);
    } else {
        first = ceil_div(p0 - hi, -d);
        last = floor_div(p0 - lo, -d);
    }
    k_lo = int(std::max<std::int64_t>(k_lo, first));
    k_hi = int(std::min<std::int64_t>(k_hi, last));
}


bool has_avx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

// Sums of a run of block pairs; integers, so any order of adding gives the same.
struct Sums8 {
    std::int64_t x = 0, y = 0, xx = 0, yy = 0, xy = 0;
    int n = 0;
};

// The ints at p[at] and p[at + 1] for eight indices: four 64-bit reads per half instead
// of eight 32-bit ones per neighbour.
__attribute__((target("avx2"))) inline void gather_pairs(const int* p, __m256i at, __m256i& first, __m256i& second) {
    const long long* q = reinterpret_cast<const long long*>(p);
    const __m256i lo = _mm256_i32gather_epi64(q, _mm256_castsi256_si128(at), 4);
    const __m256i hi = _mm256_i32gather_epi64(q, _mm256_extracti128_si256(at, 1), 4);
    const __m256i split = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i l = _mm256_permutevar8x32_epi32(lo, split), h = _mm256_permutevar8x32_epi32(hi, split);
    first = _mm256_permute2x128_si256(l, h, 0x20);
    second = _mm256_permute2x128_si256(l, h, 0x31);
}

// p[0], p[2], .. p[14].
__attribute__((target("avx2"))) inline __m256i evens(const int* p) {
    const __m256i split = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i l = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), split);
    const __m256i h = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 8)), split);
    return _mm256_permute2x128_si256(l, h, 0x20);
}

// Eight steps at a time of the loop in block_correlation (AVX2: B's four neighbours
// gathered, the bilinear mean in 32 bits, the squares and products in 64). Positions
// are in range for every step from k to k_hi, so they fit 32 bits. The last group may
// be partial: its lanes past k_hi read lane 0's blocks (and A's column not at all) and
// count nothing; the sums are integers, exact in any order. Returns k_hi + 1.
__attribute__((target("avx2"))) int add_run_avx2(const Long* a_col, const Long* bm, int stride, int k, int k_hi,
                                                 std::int64_t pr, std::int64_t pc, std::int64_t di_r,
                                                 std::int64_t di_c, Sums8& out) {
    static_assert(sizeof(Long) == 4);
    if (k > k_hi) return k;
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i vr = _mm256_add_epi32(_mm256_set1_epi32(int(pr)), _mm256_mullo_epi32(lane, _mm256_set1_epi32(int(di_r))));
    __m256i vc = _mm256_add_epi32(_mm256_set1_epi32(int(pc)), _mm256_mullo_epi32(lane, _mm256_set1_epi32(int(di_c))));
    const __m256i step_r = _mm256_set1_epi32(int(8 * di_r)), step_c = _mm256_set1_epi32(int(8 * di_c));
    __m256i a_index = _mm256_mullo_epi32(_mm256_add_epi32(lane, _mm256_set1_epi32(k)), _mm256_set1_epi32(stride));
    const __m256i a_step = _mm256_set1_epi32(8 * stride);
    const __m256i c255 = _mm256_set1_epi32(255), c256 = _mm256_set1_epi32(256), c254 = _mm256_set1_epi32(254);
    const __m256i base = _mm256_set1_epi32(-1 - kBlockSide);  // (a0 - 1) + 64 (b0 - 1)
    const int* b_ints = reinterpret_cast<const int*>(bm);
    const int* a_ints = reinterpret_cast<const int*>(a_col);
    __m256i sx = _mm256_setzero_si256(), sxx = sx, n = sx;
    __m256i sy = sx, syy = sx, sxy = sx;  // four 64-bit sums each
    // One group of eight steps; `x` A's values, `valid` the lanes that count.
    const auto group = [&](__m256i x, __m256i at, __m256i valid) __attribute__((target("avx2"))) {
        const __m256i wa = _mm256_and_si256(_mm256_srai_epi32(vr, kFrac - 8), c255);
        const __m256i wb = _mm256_and_si256(_mm256_srai_epi32(vc, kFrac - 8), c255);
        // B's neighbours two at a time: a block and the one below it are next to each other.
        __m256i v00, v10, v01, v11;
        gather_pairs(b_ints, at, v00, v10);
        gather_pairs(b_ints + kBlockSide, at, v01, v11);
        // All five open: the largest, as unsigned, is at most 254.
        const __m256i top = _mm256_max_epu32(_mm256_max_epu32(_mm256_max_epu32(x, v00), _mm256_max_epu32(v10, v01)), v11);
        const __m256i counts = _mm256_and_si256(valid, _mm256_cmpeq_epi32(_mm256_max_epu32(top, c254), c254));
        const __m256i ra = _mm256_sub_epi32(c256, wa), rb = _mm256_sub_epi32(c256, wb);
        const __m256i left = _mm256_add_epi32(_mm256_mullo_epi32(rb, v00), _mm256_mullo_epi32(wb, v01));
        const __m256i right = _mm256_add_epi32(_mm256_mullo_epi32(rb, v10), _mm256_mullo_epi32(wb, v11));
        const __m256i y = _mm256_and_si256(counts, _mm256_add_epi32(_mm256_mullo_epi32(ra, left), _mm256_mullo_epi32(wa, right)));
        const __m256i xv = _mm256_and_si256(counts, x);
        sx = _mm256_add_epi32(sx, xv);
        sxx = _mm256_add_epi32(sxx, _mm256_mullo_epi32(xv, xv));
        n = _mm256_sub_epi32(n, counts);
        // 64-bit: even lanes, then odd lanes moved down.
        const __m256i y_odd = _mm256_srli_epi64(y, 32), x_odd = _mm256_srli_epi64(xv, 32);
        const __m256i low32 = _mm256_set1_epi64x(0xffffffff);
        sy = _mm256_add_epi64(sy, _mm256_add_epi64(_mm256_and_si256(y, low32), y_odd));
        syy = _mm256_add_epi64(syy, _mm256_add_epi64(_mm256_mul_epu32(y, y), _mm256_mul_epu32(y_odd, y_odd)));
        sxy = _mm256_add_epi64(sxy, _mm256_add_epi64(_mm256_mul_epu32(xv, y), _mm256_mul_epu32(x_odd, y_odd)));
    };
    const auto block_at = [&]() __attribute__((target("avx2"))) {
        const __m256i a0 = _mm256_srai_epi32(vr, kFrac), b0 = _mm256_srai_epi32(vc, kFrac);
        return _mm256_add_epi32(_mm256_add_epi32(a0, _mm256_slli_epi32(b0, 6)), base);
    };
    const __m256i all = _mm256_set1_epi32(-1);
    for (; k + 7 <= k_hi; k += 8) {
        const __m256i x = stride == 1   ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a_ints + k))
                          : stride == 2 ? evens(a_ints + 2 * k)
                                        : _mm256_i32gather_epi32(a_ints, a_index, 4);
        group(x, block_at(), all);
        vr = _mm256_add_epi32(vr, step_r);
        vc = _mm256_add_epi32(vc, step_c);
        a_index = _mm256_add_epi32(a_index, a_step);
    }
    if (k <= k_hi) {
        const __m256i valid = _mm256_cmpgt_epi32(_mm256_set1_epi32(k_hi - k + 1), lane);
        const __m256i at = block_at();
        const __m256i first = _mm256_permutevar8x32_epi32(at, _mm256_setzero_si256());
        const __m256i x = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), a_ints, a_index, valid, 4);
        group(x, _mm256_blendv_epi8(first, at, valid), valid);
        k = k_hi + 1;
    }
    alignas(32) std::int32_t i32[3][8];
    alignas(32) std::int64_t i64[3][4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(i32[0]), sx);
    _mm256_store_si256(reinterpret_cast<__m256i*>(i32[1]), sxx);
    _mm256_store_si256(reinterpret_cast<__m256i*>(i32[2]), n);
    _mm256_store_si256(reinterpret_cast<__m256i*>(i64[0]), sy);
    _mm256_store_si256(reinterpret_cast<__m256i*>(i64[1]), syy);
    _mm256_store_si256(reinterpret_cast<__m256i*>(i64[2]), sxy);
    for (int l = 0; l < 8; ++l) out.x += i32[0][l], out.xx += i32[1][l], out.n += i32[2][l];
    for (int l = 0; l < 4; ++l) out.y += i64[0][l], out.yy += i64[1][l], out.xy += i64[2][l];
    return k;
}
}  // namespace

BlockCorrelation block_correlation(const ExtractView& a, const ExtractView& b, const Similarity& t, int stride) {
    stride = std::clamp(stride, 1, 8);
    BlockCorrelation out;
    // Block a covers rows 4a-3..4a, centred on row 4a-1.5, so a position p lies at block
    // coordinate (p + 1.5) / 4. In block coordinates the transform is affine:
    // B's coordinate of A's block (i, j) = origin + i * step_i + j * step_j.
    const Point origin = (t.apply(Point(-1.5, -1.5)) + Point(1.5, 1.5)) / 4.0;
    const Point step_i = t.m;                // one block row further in A
    const Point step_j = mul(t.m, Point(0, 1));  // one block column further in A
    const std::int64_t di_r = fixed(stride * step_i.real()), di_c = fixed(stride * step_i.imag());
    // From the first block centre of B to just short of the last, so that the block
    // after the one below is always there for the interpolation.
    constexpr std::int64_t lo = kOne, hi = kBlockSide * kOne - 1;

    std::int64_t sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    int n = 0;
    const Long* bm = b.block_means;
    const bool avx2 = has_avx2();
    // Block columns outer, rows inner: both arguments hold a block column contiguously.
    for (int j = 1; j <= kBlockSide; j += stride) {
        const Point start = origin + step_i + double(j) * step_j;
        const std::int64_t pr0 = fixed(start.real()), pc0 = fixed(start.imag());
        // The rows of this column whose image lies on B.
        int k_lo = 0, k_hi = (kBlockSide - 1) / stride;
        narrow(k_lo, k_hi, pr0, di_r, lo, hi);
        narrow(k_lo, k_hi, pc0, di_c, lo, hi);
        std::int64_t pr = pr0 + k_lo * di_r, pc = pc0 + k_lo * di_c;
        const Long* a_col = a.block_means + kBlockSide * (j - 1);
        int k = k_lo;
        if (avx2) {
            Sums8 s8;
            k = add_run_avx2(a_col, bm, stride, k, k_hi, pr, pc, di_r, di_c, s8);
            sx += s8.x, sy += s8.y, sxx += s8.xx, syy += s8.yy, sxy += s8.xy, n += s8.n;
            pr = pr0 + k * di_r, pc = pc0 + k * di_c;
        }
        for (; k <= k_hi; ++k, pr += di_r, pc += di_c) {
            const std::int64_t a0 = pr >> kFrac, b0 = pc >> kFrac;
            const std::int32_t wa = std::int32_t(pr >> (kFrac - 8)) & 255, wb = std::int32_t(pc >> (kFrac - 8)) & 255;
            const Long* q = bm + (a0 - 1) + kBlockSide * (b0 - 1);
            const std::uint32_t x = std::uint32_t(a_col[k * stride]);
            const std::uint32_t v00 = std::uint32_t(q[0]), v10 = std::uint32_t(q[1]), v01 = std::uint32_t(q[kBlockSide]),
                                v11 = std::uint32_t(q[kBlockSide + 1]);
            // Branch-free: masks are scattered, so a block that does not count adds zeros.
            // Open values are below 255 (as unsigned, negative ones are not), so one
            // comparison of the largest of the five tells whether all are open.
            const bool counts = std::max(std::max(std::max(x, v00), std::max(v10, v01)), v11) < std::uint32_t(kMaskedBlock);
            // Bilinear in 1/65536: at most 254 * 65536, within 32 bits.
            const std::int32_t yi = (256 - wa) * ((256 - wb) * std::int32_t(v00) + wb * std::int32_t(v01)) +
                                    wa * ((256 - wb) * std::int32_t(v10) + wb * std::int32_t(v11));
            const std::int64_t y = counts ? yi : 0;
            const std::int64_t xv = counts ? std::int64_t(x) : 0;
            sx += xv;
            sy += y;
            sxx += xv * xv;
            syy += y * y;
            sxy += xv * y;
            n += int(counts);
        }
    }
    out.pairs = n;
    if (n < kMinBlockPairs / (stride * stride)) return out;
    const double vx = double(sxx) - double(sx) * double(sx) / n;
    const double vy = double(syy) - double(sy) * double(sy) / n;
    // Flat blocks on either side carry no pattern: nothing to compare.
    if (vx <= 1e-9 * n || vy <= 1e-9 * n) return out;
    const double r = (double(sxy) - double(sx) * double(sy) / n) / std::sqrt(vx * vy);
    out.r = std::clamp(r, -0.999999, 1.0);
    out.valid = true;
    return out;
}

}  // namespace tavrin::fiducial
