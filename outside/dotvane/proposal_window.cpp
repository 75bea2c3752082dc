/*
 * Tests the spots of a padded SpotRun, either against a disc around a point or against a
 * ScaleAndTurnWindow, and reports which spots pass. Each public function checks once whether the
 * processor has AVX and then takes either a vector path or a plain loop. Both paths compute the
 * same products and comparisons, so they return the same result. The vector loads read four
 * doubles at a time from 32-byte aligned rows, so the run must be padded before it is passed in.
 */
#include "outside/dotvane/proposal_window.h"

#include <immintrin.h>

namespace tavrin::fiducial {

namespace {

// Each group of four spots yields a 4-bit movemask. Because j steps by 4 from 0, the group never
// straddles a word: j & 63 is at most 60. For example, j = 68 sets bits 4 to 7 of word 1.
__attribute__((target("avx"))) SpotBits may_admit_avx(const ScaleAndTurnWindow& w, Point b0, const SpotRun& run) {
    SpotBits bits{};
    const __m256d r0 = _mm256_set1_pd(b0.real()), c0 = _mm256_set1_pd(b0.imag());
    const __m256d da_r = _mm256_set1_pd(w.da.real()), da_c = _mm256_set1_pd(w.da.imag());
    const __m256d lo = _mm256_set1_pd(w.lo), hi = _mm256_set1_pd(w.hi), tan_angle = _mm256_set1_pd(w.tan_angle);
    const __m256d zero = _mm256_setzero_pd(), sign = _mm256_set1_pd(-0.0);
    // The last group can read up to three slots past count; these are the zeros written by
    // SpotRun::pad.
    for (int j = 0; j < run.count; j += 4) {
        const __m256d dr = _mm256_sub_pd(_mm256_load_pd(run.rows.data() + j), r0);
        const __m256d dc = _mm256_sub_pd(_mm256_load_pd(run.cols.data() + j), c0);
        const __m256d n2 = _mm256_add_pd(_mm256_mul_pd(dr, dr), _mm256_mul_pd(dc, dc));
        const __m256d dot = _mm256_add_pd(_mm256_mul_pd(dr, da_r), _mm256_mul_pd(dc, da_c));
        const __m256d cross = _mm256_sub_pd(_mm256_mul_pd(dc, da_r), _mm256_mul_pd(dr, da_c));
        const __m256d in_ring = _mm256_and_pd(_mm256_cmp_pd(n2, lo, _CMP_GE_OQ), _mm256_cmp_pd(n2, hi, _CMP_LE_OQ));
        // Clearing the sign bit with andnot against -0.0 is the vector form of std::abs(cross).
        const __m256d in_turn = _mm256_and_pd(_mm256_cmp_pd(dot, zero, _CMP_GT_OQ),
                                              _mm256_cmp_pd(_mm256_andnot_pd(sign, cross), _mm256_mul_pd(tan_angle, dot), _CMP_LE_OQ));
        const unsigned m = unsigned(_mm256_movemask_pd(_mm256_and_pd(in_ring, in_turn)));
        bits[size_t(j >> 6)] |= std::uint64_t(m) << (j & 63);
    }
    // Bits past the run's end come from its padding (in the word of the last spot): cleared.
    if (run.count & 63) bits[size_t(run.count >> 6)] &= (std::uint64_t(1) << (run.count & 63)) - 1;
    return bits;
}

// Four distances at a time, each as std::norm takes it; the spots within reach are
// appended without a branch (about half are, in no order a branch could learn).
__attribute__((target("avx"))) int spots_within_avx(const SpotRun& spots, Point centre, double reach, std::uint8_t* list) {
    const __m256d r0 = _mm256_set1_pd(centre.real()), c0 = _mm256_set1_pd(centre.imag());
    const __m256d limit = _mm256_set1_pd(reach * reach);
    int n = 0;
    int q = 0;
    // Only whole groups of four are loaded here, so no load passes count; the tail of up to three
    // spots is handled by the scalar loop below.
    for (; q + 4 <= spots.count; q += 4) {
        const __m256d dr = _mm256_sub_pd(_mm256_load_pd(spots.rows.data() + q), r0);
        const __m256d dc = _mm256_sub_pd(_mm256_load_pd(spots.cols.data() + q), c0);
        const __m256d d2 = _mm256_add_pd(_mm256_mul_pd(dr, dr), _mm256_mul_pd(dc, dc));
        const unsigned m = unsigned(_mm256_movemask_pd(_mm256_cmp_pd(d2, limit, _CMP_LE_OQ)));
        // Every index is written at list[n], but n advances only when that spot is in reach, so
        // the next index overwrites a rejected one. As a result list needs room for count entries.
        for (int l = 0; l < 4; ++l) {
            list[n] = std::uint8_t(q + l);
            n += int((m >> l) & 1u);
        }
    }
    for (; q < spots.count; ++q) {
        list[n] = std::uint8_t(q);
        n += int(std::norm(Point(spots.rows[size_t(q)], spots.cols[size_t(q)]) - centre) <= reach * reach);
    }
    return n;
}

}  // namespace

int spots_within(const SpotRun& spots, Point centre, double reach, std::uint8_t* list) {
    // The static holds the CPU check, so it is made once per process.
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) return spots_within_avx(spots, centre, reach, list);
    int n = 0;
    for (int q = 0; q < spots.count; ++q) {
        list[n] = std::uint8_t(q);
        n += int(std::norm(Point(spots.rows[size_t(q)], spots.cols[size_t(q)]) - centre) <= reach * reach);
    }
    return n;
}

SpotBits ScaleAndTurnWindow::may_admit(Point b0, const SpotRun& run) const {
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) return may_admit_avx(*this, b0, run);
    SpotBits bits{};
    for (int j = 0; j < run.count; ++j)
        if (may_admit(Point(run.rows[size_t(j)], run.cols[size_t(j)]) - b0)) bits[size_t(j >> 6)] |= std::uint64_t(1) << (j & 63);
    return bits;
}

}  // namespace tavrin::fiducial
