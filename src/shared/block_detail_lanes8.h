#pragma once
// block_detail on eight lanes (AVX), for processors that have them; included by
// block_detail.h, which chooses the form at run time.
//
// Every sum adds its terms in the order of the four-lane form, one lane per cell;
// only more cells go side by side. The four-lane form is bound by the latency of its
// one chain of additions; here each step of the kernel feeds up to four vectors of a
// row at once, and the arithmetic stays plain multiplies and adds (no fused
// multiply-add, which would round once instead of twice).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TAVRIN_DETAIL_LANES8 1
#endif

namespace tavrin {

#ifdef TAVRIN_DETAIL_LANES8
namespace lanes8 {

using F8 = float __attribute__((vector_size(32)));
constexpr int kRadius = 9;
constexpr int kTaps = 2 * kRadius + 1;
constexpr int kBlock = 4;  // vectors summed side by side

__attribute__((target("avx2"), always_inline)) inline F8 load8(const float* p) {
    F8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// All bits set in the lanes whose cell is open (a byte other than 0).
__attribute__((target("avx2"), always_inline)) inline __m256 open_mask(const unsigned char* open) {
    const __m256i bytes = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(open)));
    return _mm256_castsi256_ps(
        _mm256_xor_si256(_mm256_cmpeq_epi32(bytes, _mm256_setzero_si256()), _mm256_set1_epi32(-1)));
}

__attribute__((target("avx2"), always_inline)) inline void store8(float* p, F8 v) { std::memcpy(p, &v, sizeof v); }

// `out`[8b + i] = sum over k of kernel[k] * in[k * step + 8b + i], k ascending, for
// B vectors; the same for the second input.
template <int B>
__attribute__((target("avx2"), always_inline)) inline void taps(const float* kernel, int k0, int k1, const float* in_a,
                                                                 const float* in_b, std::ptrdiff_t step, float* out_a,
                                                                 float* out_b) {
    F8 a[B] = {}, b[B] = {};
    for (int k = k0; k <= k1; ++k) {
        const float g = kernel[k];
        const float* pa = in_a + (k - k0) * step;
        const float* pb = in_b + (k - k0) * step;
#pragma GCC unroll 4
        for (int v = 0; v < B; ++v) {  // unrolled, so the sums stay in registers
            a[v] += g * load8(pa + 8 * v);
            b[v] += g * load8(pb + 8 * v);
        }
    }
#pragma GCC unroll 4
    for (int v = 0; v < B; ++v) {
        store8(out_a + 8 * v, a[v]);
        store8(out_b + 8 * v, b[v]);
    }
}

// A row of `vectors` vectors, kBlock at a time.
__attribute__((target("avx2"), always_inline)) inline void row_taps(const float* kernel, int k0, int k1,
                                                                    const float* in_a, const float* in_b,
                                                                    std::ptrdiff_t step, size_t vectors, float* out_a,
                                                                    float* out_b) {
    const size_t whole = vectors / kBlock * kBlock;
    for (size_t v = 0; v < whole; v += kBlock)
        taps<kBlock>(kernel, k0, k1, in_a + 8 * v, in_b + 8 * v, step, out_a + 8 * v, out_b + 8 * v);
    for (size_t v = whole; v < vectors; ++v)
        taps<1>(kernel, k0, k1, in_a + 8 * v, in_b + 8 * v, step, out_a + 8 * v, out_b + 8 * v);
}

}  // namespace lanes8

// The same results as block_detail_lanes4 (block_detail.h), bit for bit.
__attribute__((target("avx2"))) inline double block_detail_lanes8(const float* values, const unsigned char* open,
                                                                  int rows, int cols, float* out, double sigma,
                                                                  double clip, double flat) {
    using namespace lanes8;
    std::array<float, kTaps> kernel{};
    for (int i = -kRadius; i <= kRadius; ++i) kernel[size_t(i + kRadius)] = float(std::exp(-0.5 * i * i / (sigma * sigma)));
    const size_t n = size_t(rows) * size_t(cols);
    const size_t stride = (size_t(cols) + 7) / 8 * 8, vectors = stride / 8;
    // Scratch kept per thread, as in the four-lane form.
    thread_local std::vector<float> tmp_sum, tmp_weight, sum, weight, padded_value, padded_open;
    for (std::vector<float>* grid : {&tmp_sum, &tmp_weight, &sum, &weight}) grid->resize(size_t(rows) * stride);
    padded_value.assign(stride + 2 * kRadius, 0.0f);
    padded_open.assign(stride + 2 * kRadius, 0.0f);
    for (int r = 0; r < rows; ++r) {
        const size_t row = size_t(r) * size_t(cols);
        int c = 0;
        for (; c + 8 <= cols; c += 8) {
            const __m256 is_open = open_mask(open + row + size_t(c));
            _mm256_storeu_ps(padded_value.data() + c + kRadius,
                             _mm256_and_ps(is_open, _mm256_loadu_ps(values + row + size_t(c))));
            _mm256_storeu_ps(padded_open.data() + c + kRadius, _mm256_and_ps(is_open, _mm256_set1_ps(1.0f)));
        }
        for (; c < cols; ++c) {
            const bool is_open = open[row + size_t(c)] != 0;
            padded_value[size_t(c) + kRadius] = is_open ? values[row + size_t(c)] : 0.0f;
            padded_open[size_t(c) + kRadius] = is_open ? 1.0f : 0.0f;
        }
        row_taps(kernel.data(), 0, 2 * kRadius, padded_value.data(), padded_open.data(), 1, vectors,
                 tmp_sum.data() + size_t(r) * stride, tmp_weight.data() + size_t(r) * stride);
    }
    for (int r = 0; r < rows; ++r) {
        const int k0 = std::max(-kRadius, -r), k1 = std::min(kRadius, rows - 1 - r);
        const size_t first = size_t(r + k0) * stride;
        row_taps(kernel.data(), k0 + kRadius, k1 + kRadius, tmp_sum.data() + first, tmp_weight.data() + first,
                 std::ptrdiff_t(stride), vectors, sum.data() + size_t(r) * stride, weight.data() + size_t(r) * stride);
    }
    // The squares are summed one cell after another, as in the four-lane form (a
    // different order would round differently); only the rest goes eight at a time.
    double ss = 0;
    int count = 0;
    for (int r = 0; r < rows; ++r) {
        const float* s = sum.data() + size_t(r) * stride;
        const float* w = weight.data() + size_t(r) * stride;
        const size_t row = size_t(r) * size_t(cols);
        int c = 0;
        for (; c + 8 <= cols; c += 8) {
            const __m256 is_open = open_mask(open + row + size_t(c));
            const __m256 d = _mm256_and_ps(
                is_open, _mm256_sub_ps(_mm256_loadu_ps(values + row + size_t(c)),
                                       _mm256_div_ps(_mm256_loadu_ps(s + c), _mm256_loadu_ps(w + c))));
            _mm256_storeu_ps(out + row + size_t(c), d);
            const __m256d lo = _mm256_cvtps_pd(_mm256_castps256_ps128(d)), hi = _mm256_cvtps_pd(_mm256_extractf128_ps(d, 1));
            alignas(32) double squares[8];
            _mm256_store_pd(squares, _mm256_mul_pd(lo, lo));
            _mm256_store_pd(squares + 4, _mm256_mul_pd(hi, hi));
            for (const double q : squares) ss += q;
            count += __builtin_popcount(unsigned(_mm256_movemask_ps(is_open)));
        }
        for (; c < cols; ++c) {
            const size_t k = row + size_t(c);
            out[k] = open[k] ? values[k] - s[c] / w[c] : 0.0f;
            ss += double(out[k]) * out[k];
            count += open[k] ? 1 : 0;
        }
    }
    if (count == 0) return 0;
    double sd = std::sqrt(ss / count);
    if (sd < flat) sd = 0;
    const float limit = float(clip * sd);
    // std::clamp(v, -limit, limit) as max then min: each keeps v when the comparison
    // fails, as std::clamp does, so even the zeros keep their signs.
    const __m256 lo = _mm256_set1_ps(-limit), hi = _mm256_set1_ps(limit);
    const size_t whole = n / 8 * 8;
    for (size_t k = 0; k < whole; k += 8)
        _mm256_storeu_ps(out + k, _mm256_min_ps(hi, _mm256_max_ps(lo, _mm256_loadu_ps(out + k))));
    for (size_t k = whole; k < n; ++k) out[k] = std::clamp(out[k], -limit, limit);
    return sd;
}

inline bool have_detail_lanes8() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#else
inline bool have_detail_lanes8() { return false; }
#endif

}  // namespace tavrin
