#include "neighbourhood_scan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace tavrin::rankmill {

namespace {

// The sectors that can hold a partner of a key point turned to t (atan2 of its sine
// and cosine), as a first and last sector counted round the turn; all of them when
// the reach or the turn is not a usable number. The margin lies far above rounding,
// so a sector left out never holds a key point that passes the test.
std::pair<int, int> sectors_within(double t, double max_turn) {
    const double pi = std::numbers::pi, per_radian = kTurnSectors / (2 * pi);
    const double reach = std::abs(max_turn) + 1e-4;
    if (!(reach < pi) || !std::isfinite(t)) return {0, kTurnSectors - 1};
    const int first = int(std::floor((t - reach + pi) * per_radian)), last = int(std::floor((t + reach + pi) * per_radian));
    if (last - first + 1 >= kTurnSectors) return {0, kTurnSectors - 1};
    return {first, last};
}

#if defined(__x86_64__) || defined(__i386__)
// Shuffles that move the 32-bit lanes picked by a 4-bit mask to the front.
struct CompressTable {
    alignas(16) std::uint8_t bytes[16][16];
    constexpr CompressTable() : bytes{} {
        for (int m = 0; m < 16; ++m) {
            int to = 0;
            for (int lane = 0; lane < 4; ++lane)
                if (m & (1 << lane)) {
                    for (int b = 0; b < 4; ++b) bytes[m][to * 4 + b] = std::uint8_t(lane * 4 + b);
                    ++to;
                }
            for (; to < 4; ++to)
                for (int b = 0; b < 4; ++b) bytes[m][to * 4 + b] = std::uint8_t(b);
        }
    }
};
constexpr CompressTable kCompress;

#endif

}  // namespace

// The test is written without branches: which key points pass is unpredictable, and
// mispredicted branches cost more than the test itself. A place that is not a number
// fails it. Appends the passing key points of [first, last) to out[n...], returns n.
size_t scan_plain(const KeyList::ByTurnAndRow& at, const Query& q, size_t first, size_t last, int* out, size_t n) {
    for (size_t k = first; k < last; ++k) {
        const double dr = at.row[k] - q.row, dc = at.col[k] - q.col;
        const bool pass = (at.row[k] >= q.row_low) & (at.row[k] <= q.row_high) & (dr * dr + dc * dc <= q.radius2) &
                          (q.cos_o * at.cos_o[k] + q.sin_o * at.sin_o[k] >= q.min_cos) &
                          (std::abs(at.log2_scale[k] - q.log2_scale) <= q.max_zoom);
        out[n] = at.index[k];
        n += pass;
    }
    return n;
}

#if defined(__x86_64__) || defined(__i386__)
// scan_plain four key points at a time, with the same operations in the same order
// (no fused multiply-add), so the same key points pass.
__attribute__((target("avx2"))) size_t scan_avx2(const KeyList::ByTurnAndRow& at, const Query& q, size_t first,
                                                 size_t last, int* out, size_t n) {
    const __m256d row = _mm256_set1_pd(q.row), col = _mm256_set1_pd(q.col), c = _mm256_set1_pd(q.cos_o),
                  s = _mm256_set1_pd(q.sin_o), l = _mm256_set1_pd(q.log2_scale), r2 = _mm256_set1_pd(q.radius2),
                  min_cos = _mm256_set1_pd(q.min_cos), max_zoom = _mm256_set1_pd(q.max_zoom),
                  sign = _mm256_set1_pd(-0.0), low = _mm256_set1_pd(q.row_low), high = _mm256_set1_pd(q.row_high);
    size_t k = first;
    for (; k + 4 <= last; k += 4) {
        const __m256d r = _mm256_loadu_pd(&at.row[k]);
        const __m256d band = _mm256_and_pd(_mm256_cmp_pd(r, low, _CMP_GE_OQ), _mm256_cmp_pd(r, high, _CMP_LE_OQ));
        const __m256d dr = _mm256_sub_pd(r, row);
        const __m256d dc = _mm256_sub_pd(_mm256_loadu_pd(&at.col[k]), col);
        const __m256d d2 = _mm256_add_pd(_mm256_mul_pd(dr, dr), _mm256_mul_pd(dc, dc));
        const __m256d turn = _mm256_add_pd(_mm256_mul_pd(c, _mm256_loadu_pd(&at.cos_o[k])),
                                           _mm256_mul_pd(s, _mm256_loadu_pd(&at.sin_o[k])));
        const __m256d zoom = _mm256_andnot_pd(sign, _mm256_sub_pd(_mm256_loadu_pd(&at.log2_scale[k]), l));
        const __m256d pass = _mm256_and_pd(
            band, _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(d2, r2, _CMP_LE_OQ), _mm256_cmp_pd(turn, min_cos, _CMP_GE_OQ)),
                                _mm256_cmp_pd(zoom, max_zoom, _CMP_LE_OQ)));
        const int mask = _mm256_movemask_pd(pass);
        const __m128i index = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&at.index[k]));
        const __m128i picked =
            _mm_shuffle_epi8(index, _mm_load_si128(reinterpret_cast<const __m128i*>(kCompress.bytes[mask])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n), picked);
        n += size_t(__builtin_popcount(unsigned(mask)));
    }
    return scan_plain(at, q, k, last, out, n);
}

namespace {

// scan_plain eight key points at a time, likewise; the last one to seven with the
// lanes past the end left out. With `Paired`, each passing key point's entry of
// `paired` goes beside it into paired_out.
template <bool Paired>
__attribute__((target("avx2,avx512f,avx512vl"), always_inline)) inline size_t scan_avx512_with(
    const KeyList::ByTurnAndRow& at, const Query& q, size_t first, size_t last, const std::int32_t* paired, int* out,
    std::int32_t* paired_out, size_t n) {
    const __m512d row = _mm512_set1_pd(q.row), col = _mm512_set1_pd(q.col), c = _mm512_set1_pd(q.cos_o),
                  s = _mm512_set1_pd(q.sin_o), l = _mm512_set1_pd(q.log2_scale), r2 = _mm512_set1_pd(q.radius2),
                  min_cos = _mm512_set1_pd(q.min_cos), max_zoom = _mm512_set1_pd(q.max_zoom),
                  low = _mm512_set1_pd(q.row_low), high = _mm512_set1_pd(q.row_high);
    const __m512i magnitude = _mm512_set1_epi64(0x7fffffffffffffff);
    // Read once: the stores to `out` could otherwise be the vectors' own storage.
    const double *at_row = at.row.data(), *at_col = at.col.data(), *at_cos = at.cos_o.data(),
                 *at_sin = at.sin_o.data(), *at_log2 = at.log2_scale.data();
    const int* at_index = at.index.data();
    for (size_t k = first; k < last; k += 8) {
        const __mmask8 lanes = last - k >= 8 ? __mmask8(0xFF) : __mmask8((1u << (last - k)) - 1);
        const __m512d r = _mm512_maskz_loadu_pd(lanes, at_row + k);
        const __mmask8 band = _mm512_mask_cmp_pd_mask(lanes, r, low, _CMP_GE_OQ) & _mm512_cmp_pd_mask(r, high, _CMP_LE_OQ);
        const __m512d dr = _mm512_sub_pd(r, row);
        const __m512d dc = _mm512_sub_pd(_mm512_maskz_loadu_pd(lanes, at_col + k), col);
        const __m512d d2 = _mm512_add_pd(_mm512_mul_pd(dr, dr), _mm512_mul_pd(dc, dc));
        const __m512d turn = _mm512_add_pd(_mm512_mul_pd(c, _mm512_maskz_loadu_pd(lanes, at_cos + k)),
                                           _mm512_mul_pd(s, _mm512_maskz_loadu_pd(lanes, at_sin + k)));
        const __m512d zoom = _mm512_castsi512_pd(_mm512_and_si512(
            _mm512_castpd_si512(_mm512_sub_pd(_mm512_maskz_loadu_pd(lanes, at_log2 + k), l)), magnitude));
        const __mmask8 pass = band & _mm512_cmp_pd_mask(d2, r2, _CMP_LE_OQ) &
                              _mm512_cmp_pd_mask(turn, min_cos, _CMP_GE_OQ) & _mm512_cmp_pd_mask(zoom, max_zoom, _CMP_LE_OQ);
        const __m256i index = _mm256_maskz_loadu_epi32(lanes, at_index + k);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + n), _mm256_maskz_compress_epi32(pass, index));
        if constexpr (Paired) {
            const __m256i value = _mm256_maskz_loadu_epi32(lanes, paired + k);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(paired_out + n), _mm256_maskz_compress_epi32(pass, value));
        }
        n += size_t(__builtin_popcount(unsigned(pass)));
    }
    return n;
}

}  // namespace

__attribute__((target("avx2,avx512f,avx512vl"))) size_t scan_avx512(const KeyList::ByTurnAndRow& at, const Query& q,
                                                                     size_t first, size_t last, int* out, size_t n) {
    return scan_avx512_with<false>(at, q, first, last, nullptr, out, nullptr, n);
}

__attribute__((target("avx2,avx512f,avx512vl"))) size_t scan_avx512_paired(const KeyList::ByTurnAndRow& at,
                                                                            const Query& q, size_t first, size_t last,
                                                                            const std::int32_t* paired, int* out,
                                                                            std::int32_t* paired_out, size_t n) {
    return scan_avx512_with<true>(at, q, first, last, paired, out, paired_out, n);
}
#endif

namespace {

// Only the sectors of turn within reach can hold a partner, and in them only the band
// of rows within the radius. Neighbouring sectors lie side by side, so the reach is
// one run of key points, or two where it wraps round the half turn: scan_run(first,
// last, n) scans one and returns the new n.
template <class ScanRun>
size_t scan_reach(const KeyList& from, int i, const KeyList& in, const Neighbourhood& near, double min_cos,
                  ScanRun scan_run) {
    const size_t u = size_t(i);
    const Query q{from.row[u],          from.col[u], from.cos_o[u], from.sin_o[u], from.log2_scale[u],
                  near.radius * near.radius, min_cos, near.max_zoom, from.row[u] - near.radius,
                  from.row[u] + near.radius};
    const KeyList::ByTurnAndRow& at = in.by_turn;
    const auto [first_sector, last_sector] = sectors_within(from.turn[u], near.max_turn);
    size_t n = 0;
    for (int k = first_sector; k <= last_sector;) {
        const int sector = (k % kTurnSectors + kTurnSectors) % kTurnSectors;
        const int run = std::min(last_sector - k, kTurnSectors - 1 - sector) + 1;  // sectors side by side
        n = scan_run(q, size_t(at.sector_start[sector]), size_t(at.sector_start[sector + run]), n);
        k += run;
    }
    return n;
}

}  // namespace

size_t neighbour_candidates(const KeyList& from, int i, const KeyList& in, const Neighbourhood& near, double min_cos,
                            std::vector<int>& out, NeighbourScan scan) {
    if (out.size() < size_t(in.count) + kScanSlack) out.resize(size_t(in.count) + kScanSlack);
    if (!near.enabled) {
        for (int j = 0; j < in.count; ++j) out[size_t(j)] = j;
        return size_t(in.count);
    }
    return scan_reach(from, i, in, near, min_cos, [&](const Query& q, size_t first, size_t last, size_t n) {
        return scan(in.by_turn, q, first, last, out.data(), n);
    });
}

#if defined(__x86_64__) || defined(__i386__)
size_t neighbour_candidates_paired(const KeyList& from, int i, const KeyList& in, const Neighbourhood& near,
                                   double min_cos, const std::int32_t* by_turn, const std::int32_t* by_index,
                                   std::vector<int>& out, std::vector<std::int32_t>& paired_out) {
    const size_t room = size_t(in.count) + kScanSlack;
    if (out.size() < room) out.resize(room);
    if (paired_out.size() < room) paired_out.resize(room);
    if (!near.enabled) {
        for (int j = 0; j < in.count; ++j) {
            out[size_t(j)] = j;
            paired_out[size_t(j)] = by_index[j];
        }
        return size_t(in.count);
    }
    return scan_reach(from, i, in, near, min_cos, [&](const Query& q, size_t first, size_t last, size_t n) {
        return scan_avx512_paired(in.by_turn, q, first, last, by_turn, out.data(), paired_out.data(), n);
    });
}
#endif

}  // namespace tavrin::rankmill
