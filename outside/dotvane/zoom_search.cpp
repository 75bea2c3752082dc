#include "outside/dotvane/zoom_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "outside/dotvane/block_spectrum.h"
#include "outside/dotvane/comparison_scope.h"
#include "shared/block_detail.h"

namespace tavrin::fiducial {

namespace {

constexpr int kN = kBlockSide;
constexpr double kCentre = (kN - 1) / 2.0;  // block coordinate of the grid centre, from 0

// Zooms across the body only: the box's width (foreleg to hind leg) varies far more
// between sightings than its height, and each zoom costs a transform per pair.
constexpr std::array<double, 1> kRowZooms = {1.0};
constexpr std::array<double, 5> kColZooms = {0.84, 0.92, 1.0, 1.09, 1.19};
constexpr int kZooms = int(kRowZooms.size() * kColZooms.size());

bool open_mean(Long v) { return std::uint32_t(v) < std::uint32_t(kMaskedBlock); }

// One extract's detail, in the block-mean layout (column after column).
struct Detail {
    std::array<Long, kBlockMeans> means{};
    std::array<float, kBlockMeans> value{};
    std::array<unsigned char, kBlockMeans> open{};
    // Block (i, j) and the three after it down and across are open: bilinear reads
    // starting there see open blocks only.
    std::array<unsigned char, kBlockMeans> quad_open{};
    bool flat = true;
    // Counts the details this thread has made: spectra made from a detail are known
    // to be current while its serial stays the same.
    std::uint64_t serial = 0;
    // The transform of the detail as B, made when first needed (serial it was made from).
    std::unique_ptr<FftwArray<fftwf_complex>> spectrum;
    std::uint64_t spectrum_serial = 0;
    std::uint64_t checked = 0;  // comparison scope of the last check against the means
};

void make_detail(const Long* means, Detail& d) {
    thread_local std::uint64_t made = 0;
    d.serial = ++made;
    std::memcpy(d.means.data(), means, sizeof(Long) * kBlockMeans);
    std::array<float, kBlockMeans> v{};
    for (int k = 0; k < kBlockMeans; ++k) {
        d.open[size_t(k)] = open_mean(means[k]);
        v[size_t(k)] = d.open[size_t(k)] ? float(means[k]) : 0.0f;
    }
    // The layout is a 64 by 64 array either way round; the detail does not mind which.
    d.flat = block_detail(v.data(), d.open.data(), kN, kN, d.value.data()) <= 0;
    for (int k = 0; k < kBlockMeans; ++k) {
        const bool inside = k % kN < kN - 1 && k / kN < kN - 1;
        d.quad_open[size_t(k)] = inside && d.open[size_t(k)] && d.open[size_t(k + 1)] && d.open[size_t(k + kN)] &&
                                 d.open[size_t(k + kN + 1)];
    }
}

// The details of the extracts this thread saw last, found again by address and checked
// against a copy of the means, as the spectra are (block_spectrum.h). Slots are made as
// they are first needed: a thread that compares a few extracts keeps a few.
class DetailCache {
public:
    static constexpr int kSlots = 512;
    DetailCache() : slots_(size_t(kSlots)) {}

    Detail& get(const Long* means) {
        const auto found = slot_of_.find(means);
        if (found != slot_of_.end()) {
            Detail& d = *slots_[size_t(found->second)];
            if (needs_check(d.checked) && std::memcmp(d.means.data(), means, sizeof(Long) * kBlockMeans) != 0)
                make_detail(means, d);
            last_ = found->second;
            return d;
        }
        int s = next_;
        next_ = (next_ + 1) % kSlots;
        if (s == last_) {
            s = next_;
            next_ = (next_ + 1) % kSlots;
        }
        if (owner_[size_t(s)]) slot_of_.erase(owner_[size_t(s)]);
        owner_[size_t(s)] = means;
        slot_of_[means] = s;
        if (!slots_[size_t(s)]) slots_[size_t(s)] = std::make_unique<Detail>();
        make_detail(means, *slots_[size_t(s)]);
        slots_[size_t(s)]->checked = ComparisonScope::current();
        last_ = s;
        return *slots_[size_t(s)];
    }

private:
    std::vector<std::unique_ptr<Detail>> slots_;
    std::array<const Long*, kSlots> owner_{};
    std::unordered_map<const Long*, int> slot_of_;
    int next_ = 0;
    int last_ = -1;
};

// Block (i, j) from 0, in the column-after-column layout.
inline int at(int i, int j) { return i + kN * j; }

// Spectra of one A detail under every zoom, kept for the A seen last (a batch takes one
// A against many B; B's spectrum stays with its detail), and the scratch of the search.
struct Work {
    FftwArray<float> real{kBlockMeans};
    FftwArray<fftwf_complex> rows{kSpectrumBins};  // A's columns transformed, for the zooms
    NearCorrelation near;
    FftwArray<fftwf_complex> a_spectra{kZooms * kSpectrumBins};
    std::array<double, kZooms> a_norms{};  // root sum of squares of each zoomed A
    std::uint64_t a_serial = 0;  // serial of the detail the spectra were made from
};

// The detail handed out last stays valid through the next call (A's while B's is
// fetched), not longer.
DetailCache& detail_cache() {
    thread_local std::unique_ptr<DetailCache> cache;
    if (!cache) cache = std::make_unique<DetailCache>();
    return *cache;
}

// The spectra of A's detail under the zooms across the body, out(i, j) = in(i, c + (j - c)
// / zoom), linear between A's columns, zero where that falls off the grid and on the last
// row (as a bilinear read there would). The zoom mixes whole columns and the transform
// along a column is linear, so the columns' transforms are made once and mixed per zoom;
// only the transforms across the columns are made per zoom. Each zoom's root sum of
// squares (Parseval) goes to `norms`.
struct ZoomPlans {
    fftwf_plan rows = nullptr;     // each column of blocks: 64 values -> half spectrum (33)
    fftwf_plan columns = nullptr;  // in place: each bin across the columns
    ZoomPlans() {
        FftwArray<float> real(kBlockMeans);
        FftwArray<fftwf_complex> spectrum(kSpectrumBins);
        const int n[] = {kN};
        rows = fftwf_plan_many_dft_r2c(1, n, kN, real.get(), nullptr, 1, kN, spectrum.get(), nullptr, 1,
                                       kSpectrumRows, FFTW_ESTIMATE);
        columns = fftwf_plan_many_dft(1, n, kSpectrumRows, spectrum.get(), nullptr, kSpectrumRows, 1, spectrum.get(),
                                      nullptr, kSpectrumRows, 1, FFTW_FORWARD, FFTW_ESTIMATE);
        if (!rows || !columns) throw std::runtime_error("no Fourier transform plan for the zoom search");
    }
    ~ZoomPlans() {
        if (rows) fftwf_destroy_plan(rows);
        if (columns) fftwf_destroy_plan(columns);
    }
    ZoomPlans(const ZoomPlans&) = delete;
    ZoomPlans& operator=(const ZoomPlans&) = delete;
};

static_assert(kRowZooms.size() == 1 && kRowZooms[0] == 1.0, "zoomed_spectra zooms across the body only");

void zoomed_spectra(const Detail& a, float* real, fftwf_complex* rows, fftwf_complex* spectra, double* norms) {
    static const ZoomPlans plans;
    std::copy(a.value.begin(), a.value.begin() + kBlockMeans, real);
    for (int j = 0; j < kN; ++j) real[at(kN - 1, j)] = 0;
    fftwf_execute_dft_r2c(plans.rows, real, rows);
    for (int z = 0; z < kZooms; ++z) {
        const double col_zoom = kColZooms[size_t(z) % kColZooms.size()];
        fftwf_complex* out = spectra + size_t(z) * kSpectrumBins;
        for (int j = 0; j < kN; ++j) {
            fftwf_complex* o = out + size_t(j) * kSpectrumRows;
            const double sj = kCentre + (j - kCentre) / col_zoom;
            if (!(sj >= 0 && sj < kN - 1)) {
                std::fill(o[0], o[0] + 2 * kSpectrumRows, 0.0f);
                continue;
            }
            const int j0 = int(sj);
            const float fj = float(sj - j0);
            const float* p = rows[size_t(j0) * kSpectrumRows];
            const float* q = rows[size_t(j0 + 1) * kSpectrumRows];
            for (int k = 0; k < 2 * kSpectrumRows; ++k) o[0][k] = (1 - fj) * p[k] + fj * q[k];
        }
        fftwf_execute_dft(plans.columns, out, out);
        // Bins 0 and 32 along a column stand for themselves, the others for a pair.
        double ss = 0;
        for (int j = 0; j < kN; ++j)
            for (int k = 0; k < kSpectrumRows; ++k) {
                const fftwf_complex& v = out[size_t(j) * kSpectrumRows + size_t(k)];
                const double power = double(v[0]) * v[0] + double(v[1]) * v[1];
                ss += (k == 0 || k == kSpectrumRows - 1) ? power : 2 * power;
            }
        norms[z] = std::sqrt(ss / kBlockMeans);
    }
}

}  // namespace

namespace {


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
DetailCorrelation correlate(const Detail* da, const Detail& db, const Affine& t, int min_pairs, int stride) {
    DetailCorrelation out;
    if (da->flat || db.flat) return out;
    if (t.rr == 1 && t.rc == 0 && t.cr == 0) return correlate_straight(*da, db, t, min_pairs, stride);
    // Block i from 0 lies at cell 4i + 2.5; in block coordinates the map keeps its
    // linear part and divides the shift by 4. Down a column of A the image moves by a
    // fixed step, so each column starts once and steps.
    const float step_i = float(t.rr * stride), step_j = float(t.cr * stride);
    constexpr float kLast = float(kN - 1);
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    int n = 0;
    for (int j = 0; j < kN; j += stride) {
        float qi = float(kCentre + t.rr * (0 - kCentre) + t.rc * (j - kCentre) + t.d.real() / 4.0);
        float qj = float(kCentre + t.cr * (0 - kCentre) + t.cc * (j - kCentre) + t.d.imag() / 4.0);
        // Sums of one column in float (at most 64 terms), the totals in double.
        float cx = 0, cy = 0, cxx = 0, cyy = 0, cxy = 0;
        const float* a_col = da->value.data() + kN * j;
        const unsigned char* a_open = da->open.data() + kN * j;
        for (int i = 0; i < kN; i += stride, qi += step_i, qj += step_j) {
            if (!(qi >= 0 && qj >= 0 && qi < kLast && qj < kLast) || !a_open[i]) continue;
            const int i0 = int(qi), j0 = int(qj);
            const int k = at(i0, j0);
            if (!db.quad_open[size_t(k)]) continue;
            const float fi = qi - float(i0), fj = qj - float(j0);
            const float* p = db.value.data() + k;
            const float y = (1 - fj) * ((1 - fi) * p[0] + fi * p[1]) + fj * ((1 - fi) * p[kN] + fi * p[kN + 1]);
            const float x = a_col[i];
            cx += x, cy += y, cxx += x * x, cyy += y * y, cxy += x * y;
            ++n;
        }
        sx += cx, sy += cy, sxx += cxx, syy += cyy, sxy += cxy;
    }
    return pearson(sx, sy, sxx, syy, sxy, n, min_pairs, stride);
}

}  // namespace

DetailCorrelation detail_correlation(const ExtractView& a, const ExtractView& b, const Affine& t, int min_pairs,
                                     int stride) {
    const Detail* da = &detail_cache().get(a.block_means);
    const Detail& db = detail_cache().get(b.block_means);
    return correlate(da, db, t, min_pairs, std::clamp(stride, 1, 4));
}

ZoomAlignment zoom_search(const ExtractView& a, const ExtractView& b, const AlignmentLimits& limits) {
    ZoomAlignment best;
    thread_local std::unique_ptr<Work> work;
    if (!work) work = std::make_unique<Work>();
    Work& w = *work;
    // A's slot stays while B's is fetched (DetailCache keeps the last one handed out).
    const Detail& da = detail_cache().get(a.block_means);
    if (w.a_serial != da.serial) {
        zoomed_spectra(da, w.real.get(), w.rows.get(), w.a_spectra.get(), w.a_norms.data());
        w.a_serial = da.serial;
    }
    // B's transform stays with its detail: a batch brings each B back for every A.
    Detail& db = detail_cache().get(b.block_means);
    if (db.spectrum_serial != db.serial) {
        if (!db.spectrum) db.spectrum = std::make_unique<FftwArray<fftwf_complex>>(kSpectrumBins);
        std::copy(db.value.begin(), db.value.end(), w.real.get());
        fftwf_execute_dft_r2c(spectrum_plans().forward, w.real.get(), db.spectrum->get());
        db.spectrum_serial = db.serial;
    }
    if (da.flat || db.flat) return best;
    // Each zoom's strongest shift within reach, ranked by the peak over the zoomed A's
    // norm; the two strongest are measured by the correlation itself.
    constexpr int kMeasured = 2;
    std::array<std::pair<double, Affine>, kMeasured> top{};
    int n_top = 0;
    const int reach = std::clamp(int(limits.max_shift / 4.0), 0, kN / 2 - 1);  // blocks
    for (int z = 0; z < kZooms; ++z) {
        const float* c = w.near.run(w.a_spectra.get() + size_t(z) * kSpectrumBins, db.spectrum->get(), reach);
        float peak = -1e30f;
        int ti = 0, tj = 0;
        for (int sj = -reach; sj <= reach; ++sj)
            for (int si = -reach; si <= reach; ++si) {
                const float v = c[size_t(sj + reach) * kN + size_t(si & (kN - 1))];
                if (v > peak) peak = v, ti = si, tj = sj;
            }
        const double strength = w.a_norms[size_t(z)] > 0 ? peak / w.a_norms[size_t(z)] : 0;
        const Affine t = Affine::zoom(kRowZooms[size_t(z) / kColZooms.size()], kColZooms[size_t(z) % kColZooms.size()],
                                      Point(4.0 * ti, 4.0 * tj));
        int slot = n_top;
        while (slot > 0 && top[size_t(slot - 1)].first < strength) --slot;
        if (slot >= kMeasured) continue;
        for (int k = std::min(n_top, kMeasured - 1); k > slot; --k) top[size_t(k)] = top[size_t(k - 1)];
        top[size_t(slot)] = {strength, t};
        n_top = std::min(n_top + 1, kMeasured);
    }
    for (int k = 0; k < n_top; ++k) {
        const DetailCorrelation r = correlate(&da, db, top[size_t(k)].second, kMinZoomPairs, 2);
        if (r.valid && (!best.correlation.valid || r.r > best.correlation.r))
            best.transform = top[size_t(k)].second, best.correlation = r;
    }
    if (!best.correlation.valid) return best;
    // Half-block steps of the shift around the peak's whole block. A step back to a
    // shift measured already cannot win (that shift lost or is the current one), so it
    // is not measured again.
    std::array<Point, 9> measured{best.transform.d};
    int n_measured = 1;
    for (int round = 0; round < 2; ++round) {
        bool moved = false;
        for (const Point step : {Point(2, 0), Point(-2, 0), Point(0, 2), Point(0, -2)}) {
            Affine t = best.transform;
            t.d += step;
            if (std::norm(t.d) > limits.max_shift * limits.max_shift) continue;
            if (std::find(measured.begin(), measured.begin() + n_measured, t.d) != measured.begin() + n_measured) continue;
            measured[size_t(n_measured++)] = t.d;
            const DetailCorrelation r = correlate(&da, db, t, kMinZoomPairs, 2);
            if (r.valid && r.r > best.correlation.r) best.transform = t, best.correlation = r, moved = true;
        }
        if (!moved) break;
    }
    best.full = correlate(&da, db, best.transform, kMinZoomPairs, 1);
    return best;
}

}  // namespace tavrin::fiducial
