#include "outside/dotvane/zoom_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <memory>
#include <stdexcept>

#include "outside/dotvane/block_spectrum.h"
#include "outside/dotvane/detail_store.h"

namespace tavrin::fiducial {

namespace {

constexpr int kN = kBlockSide;
constexpr double kCentre = (kN - 1) / 2.0;  // block coordinate of the grid centre, from 0

// Zooms across the body only: the box's width (foreleg to hind leg) varies far more
// between sightings than its height, and each zoom costs a transform per pair.
constexpr std::array<double, 1> kRowZooms = {1.0};
constexpr std::array<double, 5> kColZooms = {0.84, 0.92, 1.0, 1.09, 1.19};
constexpr int kZooms = int(kRowZooms.size() * kColZooms.size());

// Block (i, j) from 0, in the column-after-column layout.
inline int at(int i, int j) { return i + kN * j; }

// Spectra of one A detail under every zoom, kept for the A seen last (a batch takes one
// A against many B; B's spectrum stays with its detail), and the scratch of the search.
// The zoomed spectra have padded rows (kNearPitch), whose padding stays zero.
struct Work {
    Work() { std::memset(a_spectra.get(), 0, sizeof(fftwf_complex) * kZooms * kPaddedBins); }
    FftwArray<float> real{kBlockMeans};
    FftwArray<fftwf_complex> rows{kSpectrumBins};  // A's columns transformed, for the zooms
    NearCorrelation near;
    FftwArray<fftwf_complex> a_spectra{kZooms * kPaddedBins};
    std::array<double, kZooms> a_norms{};  // root sum of squares of each zoomed A
    std::uint64_t a_serial = 0;  // serial of the detail the spectra were made from
};

// Weighted sum of squares of a padded spectrum's floats, w x^2 with w 1 for the bins
// that stand for themselves (0 and 32 along a column), 2 for the others (each stands for
// a pair) and 0 for the padding, in eight interleaved sums (float k of the spectrum goes to sum k mod 8):
// one running sum would wait on each addition. The vector path adds the same terms to
// the same sums in the same order as the plain one.
constexpr int kPaddedFloats = 2 * kNearPitch;  // floats of one padded row
static_assert(kPaddedFloats % 8 == 0);
struct NormWeights {
    alignas(32) std::array<double, kPaddedFloats> w{};
    NormWeights() {
        for (int f = 0; f < kPaddedFloats; ++f) {
            const int k = f / 2;
            w[size_t(f)] = k >= kSpectrumRows ? 0.0 : (k == 0 || k == kSpectrumRows - 1) ? 1.0 : 2.0;
        }
    }
};
const NormWeights kNormWeights;

double sum_of_squares_plain(const float* f) {
    std::array<double, 8> acc{};
    for (int j = 0; j < kN; ++j, f += kPaddedFloats)
        for (int k = 0; k < kPaddedFloats; ++k) {
            const double v = f[k];
            acc[size_t(k % 8)] += kNormWeights.w[size_t(k)] * (v * v);
        }
    return ((acc[0] + acc[1]) + (acc[2] + acc[3])) + ((acc[4] + acc[5]) + (acc[6] + acc[7]));
}

// All the zooms' sums in one pass: each sum adds its terms in the same order as the
// plain path, and the zooms' sums, independent of each other, do not wait on each other.
__attribute__((target("avx"))) void sums_of_squares_avx(const float* spectra, double* sums) {
    __m256d lo[kZooms], hi[kZooms];
    for (int z = 0; z < kZooms; ++z) lo[z] = hi[z] = _mm256_setzero_pd();
    for (int j = 0; j < kN; ++j)
        for (int k = 0; k < kPaddedFloats; k += 8) {
            const __m256d w_lo = _mm256_load_pd(&kNormWeights.w[size_t(k)]), w_hi = _mm256_load_pd(&kNormWeights.w[size_t(k + 4)]);
            for (int z = 0; z < kZooms; ++z) {
                const float* f = spectra + size_t(z) * 2 * kPaddedBins + size_t(j) * kPaddedFloats + size_t(k);
                const __m256d a = _mm256_cvtps_pd(_mm_load_ps(f)), b = _mm256_cvtps_pd(_mm_load_ps(f + 4));
                lo[z] = _mm256_add_pd(lo[z], _mm256_mul_pd(w_lo, _mm256_mul_pd(a, a)));
                hi[z] = _mm256_add_pd(hi[z], _mm256_mul_pd(w_hi, _mm256_mul_pd(b, b)));
            }
        }
    for (int z = 0; z < kZooms; ++z) {
        alignas(32) std::array<double, 8> acc;
        _mm256_store_pd(acc.data(), lo[z]);
        _mm256_store_pd(acc.data() + 4, hi[z]);
        sums[z] = ((acc[0] + acc[1]) + (acc[2] + acc[3])) + ((acc[4] + acc[5]) + (acc[6] + acc[7]));
    }
}

// The spectra of A's detail under the zooms across the body, out(i, j) = in(i, c + (j - c)
// / zoom), linear between A's columns, zero where that falls off the grid and on the last
// row (as a bilinear read there would). The zoom mixes whole columns and the transform
// along a column is linear, so the columns' transforms are made once and mixed per zoom;
// only the transforms across the columns are made per zoom. Each zoom's root sum of
// squares (Parseval) goes to `norms`.
static_assert(kRowZooms.size() == 1 && kRowZooms[0] == 1.0, "zoomed_spectra zooms across the body only");

// One zoom's columns mixed from the columns' transforms `rows` into `out` (padded rows).
__attribute__((always_inline)) inline void mix_columns_loop(const fftwf_complex* rows, double col_zoom,
                                                            fftwf_complex* out) {
    for (int j = 0; j < kN; ++j) {
        fftwf_complex* o = out + size_t(j) * kNearPitch;
        const double sj = kCentre + (j - kCentre) / col_zoom;
        if (!(sj >= 0 && sj < kN - 1)) {
            std::memset(o, 0, sizeof(fftwf_complex) * kSpectrumRows);
            continue;
        }
        const int j0 = int(sj);
        const float fj = float(sj - j0);
        // A column's bins as one run of floats (real, imaginary, real, ...).
        const float* p = rows[size_t(j0) * kSpectrumRows];
        const float* q = rows[size_t(j0 + 1) * kSpectrumRows];
        float* mixed = o[0];
        for (int k = 0; k < 2 * kSpectrumRows; ++k) mixed[k] = (1 - fj) * p[k] + fj * q[k];
    }
}
void mix_columns_plain(const fftwf_complex* rows, double col_zoom, fftwf_complex* out) {
    mix_columns_loop(rows, col_zoom, out);
}
// Eight floats at a time where AVX is there: the same products and sums (no FMA).
__attribute__((target("avx"))) void mix_columns_avx(const fftwf_complex* rows, double col_zoom, fftwf_complex* out) {
    mix_columns_loop(rows, col_zoom, out);
}

void zoomed_spectra(const Detail& a, float* real, fftwf_complex* rows, fftwf_complex* spectra, double* norms) {
    const SpectrumPlans& plans = spectrum_plans();
    static const bool avx = __builtin_cpu_supports("avx");
    std::copy(a.value.begin(), a.value.begin() + kBlockMeans, real);
    for (int j = 0; j < kN; ++j) real[at(kN - 1, j)] = 0;
    fftwf_execute_dft_r2c(plans.columns_forward, real, rows);
    for (int z = 0; z < kZooms; ++z) {
        const double col_zoom = kColZooms[size_t(z) % kColZooms.size()];
        fftwf_complex* out = spectra + size_t(z) * kPaddedBins;
        (avx ? mix_columns_avx : mix_columns_plain)(rows, col_zoom, out);
        fftwf_execute_dft(plans.across_forward, out, out);
    }
    std::array<double, kZooms> ss;
    if (avx)
        sums_of_squares_avx(spectra[0], ss.data());
    else
        for (int z = 0; z < kZooms; ++z) ss[size_t(z)] = sum_of_squares_plain(spectra[size_t(z) * kPaddedBins]);
    for (int z = 0; z < kZooms; ++z) norms[z] = std::sqrt(ss[size_t(z)] / kBlockMeans);
}

}  // namespace

ZoomAlignment zoom_search(const ExtractView& a, const ExtractView& b, const AlignmentLimits& limits) {
    ZoomAlignment best;
    thread_local std::unique_ptr<Work> work;
    if (!work) work = std::make_unique<Work>();
    Work& w = *work;
    // A's slot stays while B's is fetched (DetailCache keeps the last one handed out).
    const Detail& da = cached_detail(a.block_means);
    if (w.a_serial != da.serial) {
        zoomed_spectra(da, w.real.get(), w.rows.get(), w.a_spectra.get(), w.a_norms.data());
        w.a_serial = da.serial;
    }
    // B's transform stays with its detail: a batch brings each B back for every A.
    Detail& db = cached_detail(b.block_means);
    if (db.spectrum_serial != db.serial) {
        if (!db.spectrum) db.spectrum = std::make_unique<FftwArray<fftwf_complex>>(kSpectrumBins);
        // The plan keeps its input; it reads the detail in place where that is aligned as
        // the plan's own arrays (the same plan on the same values, the same bits).
        float* in = db.value.data();
        if (fftwf_alignment_of(in) != fftwf_alignment_of(w.real.get())) {
            std::copy(db.value.begin(), db.value.end(), w.real.get());
            in = w.real.get();
        }
        fftwf_execute_dft_r2c(spectrum_plans().forward, in, db.spectrum->get());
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
        const float* c = w.near.run(w.a_spectra.get() + size_t(z) * kPaddedBins, db.spectrum->get(), reach, kNearPitch);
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
        const DetailCorrelation r = correlate_details(da, db, top[size_t(k)].second, kMinZoomPairs, 2);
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
            const DetailCorrelation r = correlate_details(da, db, t, kMinZoomPairs, 2);
            if (r.valid && r.r > best.correlation.r) best.transform = t, best.correlation = r, moved = true;
        }
        if (!moved) break;
    }
    best.full = correlate_details(da, db, best.transform, kMinZoomPairs, 1);
    return best;
}

}  // namespace tavrin::fiducial
