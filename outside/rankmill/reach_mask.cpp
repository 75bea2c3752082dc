/*
 * Marks, as one bit per tentative match, whether the affine map carries a match's source point to
 * within squared distance reach2 of its partner. within_reach zeroes the mask as whole 64-bit
 * words, then either runs the AVX-512 loop eight matches per step or tests each match with
 * reaches. Both paths compute the same terms in the same order.
 */
#include "reach_mask.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace tavrin::rankmill {

namespace {

// The distance is compared squared, so no square root is taken, and a point exactly at the reach
// counts as within.
inline bool reaches(const double* fc, const double* fr, const double* tc, const double* tr, std::size_t m,
                    const AffineTerms& f, double reach2) {
    const double dx = f.a00 * fc[m] + f.a01 * fr[m] + f.t0 - tc[m];
    const double dy = f.a10 * fc[m] + f.a11 * fr[m] + f.t1 - tr[m];
    return dx * dx + dy * dy <= reach2;
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx512f"))) void within_reach_avx512(const double* fc, const double* fr, const double* tc,
                                                            const double* tr, std::size_t n, const AffineTerms& f,
                                                            double reach2, std::uint64_t* words) {
    const __m512d a00 = _mm512_set1_pd(f.a00), a01 = _mm512_set1_pd(f.a01), a10 = _mm512_set1_pd(f.a10),
                  a11 = _mm512_set1_pd(f.a11), t0 = _mm512_set1_pd(f.t0), t1 = _mm512_set1_pd(f.t1),
                  r2 = _mm512_set1_pd(reach2);
    for (std::size_t m = 0; m < n; m += 8) {
        // For a tail of n - m = 3, lanes is 0b111, so the masked loads read only three entries and
        // zero the other lanes. The compare is masked by the same lanes, so those zeroed lanes
        // never set a bit.
        const __mmask8 lanes = n - m >= 8 ? __mmask8(0xFF) : __mmask8((1u << (n - m)) - 1);
        const __m512d x = _mm512_maskz_loadu_pd(lanes, fc + m), y = _mm512_maskz_loadu_pd(lanes, fr + m);
        const __m512d dx = _mm512_sub_pd(_mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(a00, x), _mm512_mul_pd(a01, y)), t0),
                                         _mm512_maskz_loadu_pd(lanes, tc + m));
        const __m512d dy = _mm512_sub_pd(_mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(a10, x), _mm512_mul_pd(a11, y)), t1),
                                         _mm512_maskz_loadu_pd(lanes, tr + m));
        const __mmask8 in =
            _mm512_mask_cmp_pd_mask(lanes, _mm512_add_pd(_mm512_mul_pd(dx, dx), _mm512_mul_pd(dy, dy)), r2, _CMP_LE_OQ);
        // m steps by 8 from 0, so the eight bits never cross a word: m = 72 sets bits 8 to 15 of
        // words[1].
        words[m / 64] |= std::uint64_t(in) << (m % 64);
    }
}

// Read once when the program starts, so each call only tests a flag.
const bool kHaveAvx512 = __builtin_cpu_supports("avx512f");
#endif

}  // namespace

void within_reach(const double* from_col, const double* from_row, const double* to_col, const double* to_row,
                  std::size_t n, const AffineTerms& map, double reach2, std::vector<std::uint64_t>& bits,
                  bool allow_vector) {
    // Both paths only OR bits in, so every word must start at zero; n = 130 gives three words.
    bits.assign((n + 63) / 64, 0);
#if defined(__x86_64__) || defined(__i386__)
    if (allow_vector && kHaveAvx512) {
        within_reach_avx512(from_col, from_row, to_col, to_row, n, map, reach2, bits.data());
        return;
    }
#endif
    for (std::size_t m = 0; m < n; ++m)
        if (reaches(from_col, from_row, to_col, to_row, m, map, reach2)) bits[m / 64] |= std::uint64_t(1) << (m % 64);
}

}  // namespace tavrin::rankmill
