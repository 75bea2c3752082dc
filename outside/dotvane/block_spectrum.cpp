#include "outside/dotvane/block_spectrum.h"
#include "outside/dotvane/comparison_scope.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <memory>
#include <new>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace tavrin::fiducial {

template <class T>
FftwArray<T>::FftwArray(int n) : p_(static_cast<T*>(fftwf_malloc(sizeof(T) * size_t(n)))) {
    if (!p_) throw std::bad_alloc();
}
template class FftwArray<float>;
template class FftwArray<fftwf_complex>;

SpectrumPlans::SpectrumPlans() {
    FftwArray<float> real(kBlockMeans);
    FftwArray<fftwf_complex> complex(kBlockSide * kNearPitch);
    FftwArray<float> row_out(kBlockSide);
    const int n[] = {kBlockSide};
    forward = fftwf_plan_dft_r2c_2d(kBlockSide, kBlockSide, real.get(), complex.get(), FFTW_ESTIMATE);
    columns_forward = fftwf_plan_many_dft_r2c(1, n, kBlockSide, real.get(), nullptr, 1, kBlockSide, complex.get(),
                                              nullptr, 1, kSpectrumRows, FFTW_ESTIMATE);
    // The padded rows let FFTW's estimate take its AVX codelet; each column comes out as
    // the unpadded plan gives it, bit for bit.
    across_forward = fftwf_plan_many_dft(1, n, kNearPitch, complex.get(), nullptr, kNearPitch, 1, complex.get(), nullptr,
                                         kNearPitch, 1, FFTW_FORWARD, FFTW_ESTIMATE);
    across_inverse = fftwf_plan_many_dft(1, n, kNearPitch, complex.get(), nullptr, kNearPitch, 1, complex.get(), nullptr,
                                         kNearPitch, 1, FFTW_BACKWARD, FFTW_ESTIMATE);
    // Planned on a row that is not the first, aligned as every row is.
    row_inverse = fftwf_plan_dft_c2r_1d(kBlockSide, complex.get() + kNearPitch, row_out.get(), FFTW_ESTIMATE);
    if (!forward || !columns_forward || !across_forward || !across_inverse || !row_inverse)
        throw std::runtime_error("no Fourier transform plan for the block means");
}

SpectrumPlans::~SpectrumPlans() {
    for (fftwf_plan p : {forward, columns_forward, across_forward, across_inverse, row_inverse})
        if (p) fftwf_destroy_plan(p);
}

const SpectrumPlans& spectrum_plans() {
    static const SpectrumPlans plans;
    return plans;
}

namespace {

// conj(a) b for one bin: (ar br + ai bi, ar bi - ai br).
inline void conjugate_product(const float* a, const float* b, float* out) {
    out[0] = a[0] * b[0] + a[1] * b[1];
    out[1] = a[0] * b[1] - a[1] * b[0];
}

// conj(a[k]) b[k] for every bin of every row. Rows of A are `a_pitch` apart, of B
// kSpectrumRows, of the product kNearPitch.
void conjugate_products_plain(const fftwf_complex* fa, int a_pitch, const fftwf_complex* fb, fftwf_complex* out) {
    for (int j = 0; j < kBlockSide; ++j)
        for (int k = 0; k < kSpectrumRows; ++k)
            conjugate_product(fa[size_t(j) * size_t(a_pitch) + size_t(k)], fb[size_t(j) * kSpectrumRows + size_t(k)],
                              out[size_t(j) * kNearPitch + size_t(k)]);
}

// The same, four bins at a time (AVX), the sum taken as ar br - (-ai bi), which is the
// same number; the bins left over go one by one. One call for all rows: a call per row
// cost about as much as its products.
__attribute__((target("avx"))) void conjugate_products_avx(const fftwf_complex* fa, int a_pitch,
                                                           const fftwf_complex* fb, fftwf_complex* out) {
    const __m256 negate = _mm256_set1_ps(-0.0f);
    for (int j = 0; j < kBlockSide; ++j) {
        const fftwf_complex* a = fa + size_t(j) * size_t(a_pitch);
        const fftwf_complex* b = fb + size_t(j) * kSpectrumRows;
        fftwf_complex* product = out + size_t(j) * kNearPitch;
        int k = 0;
        for (; k + 4 <= kSpectrumRows; k += 4) {
            const __m256 va = _mm256_loadu_ps(a[k]), vb = _mm256_loadu_ps(b[k]);
            const __m256 p1 = _mm256_mul_ps(_mm256_moveldup_ps(va), vb);  // ar br, ar bi
            const __m256 p2 = _mm256_mul_ps(_mm256_movehdup_ps(va), _mm256_permute_ps(vb, _MM_SHUFFLE(2, 3, 0, 1)));  // ai bi, ai br
            _mm256_storeu_ps(product[k], _mm256_addsub_ps(p1, _mm256_xor_ps(p2, negate)));
        }
        for (; k < kSpectrumRows; ++k) conjugate_product(a[k], b[k], product[k]);
    }
}

bool open(Long v) { return std::uint32_t(v) < std::uint32_t(kMaskedBlock); }

// Per bin of the half spectrum: the doubled-angle vector (fr^2 - fc^2, 2 fr fc), the
// squared length and whether the bin counts, so the sums are plain dot products.
struct BinTable {
    std::array<float, kSpectrumBins> cos2{}, sin2{}, length2{}, counts{};
    BinTable() {
        constexpr int kLowest2 = 9;  // squared frequency below which bins are left out
        for (int ic = 0; ic < kBlockSide; ++ic) {
            const int fc = ic < kBlockSide / 2 ? ic : ic - kBlockSide;
            for (int fr = 0; fr < kSpectrumRows; ++fr) {
                const int f2 = fr * fr + fc * fc;
                const size_t k = size_t(ic * kSpectrumRows + fr);
                // Nyquist bins have no direction; they and the lowest frequencies stay 0.
                if (ic == kBlockSide / 2 || fr == kSpectrumRows - 1 || f2 < kLowest2) continue;
                cos2[k] = float(fr * fr - fc * fc);
                sin2[k] = float(2 * fr * fc);
                length2[k] = float(f2);
                counts[k] = 1;
            }
        }
    }
};

const BinTable& bins() {
    static const BinTable t;
    return t;
}

// The spectra kept by one thread. Slots are reused first in, first out.
class SpectrumCache {
public:
    static constexpr int kSlots = 512;  // a batch holds up to 200 extracts a side

    SpectrumCache() : spectra_(kSlots * kSpectrumBins), work_(kBlockMeans), means_(size_t(kSlots)), info_(size_t(kSlots)) {}

    BlockSpectrum get(const Long* means) {
        const auto found = slot_of_.find(means);
        if (found != slot_of_.end()) {
            const int s = found->second;
            if (needs_check(checked_[size_t(s)]) &&
                std::memcmp(means_[size_t(s)].data(), means, sizeof(Long) * kBlockMeans) != 0)
                fill(s, means);
            return use(s);
        }
        // The slot handed out last is still in use (A's spectrum while B's is fetched).
        int s = take_next();
        if (s == last_) s = take_next();
        if (owner_[size_t(s)]) slot_of_.erase(owner_[size_t(s)]);
        owner_[size_t(s)] = means;
        slot_of_[means] = s;
        fill(s, means);
        checked_[size_t(s)] = ComparisonScope::current();
        return use(s);
    }

private:
    int take_next() {
        const int s = next_;
        next_ = (next_ + 1) % kSlots;
        return s;
    }
    BlockSpectrum use(int s) {
        last_ = s;
        return info_[size_t(s)];
    }
    void fill(int s, const Long* means) {
        std::memcpy(means_[size_t(s)].data(), means, sizeof(Long) * kBlockMeans);
        fftwf_complex* spectrum = spectra_.get() + size_t(s) * kSpectrumBins;
        BlockSpectrum& info = info_[size_t(s)];
        info.spectrum = spectrum;
        info.sum_squares = mean_free_blocks(means, work_.get());
        info.serial = ++made_;
        fftwf_execute_dft_r2c(spectrum_plans().forward, work_.get(), spectrum);
        info.direction = spectral_direction(spectrum);
    }

    FftwArray<fftwf_complex> spectra_;  // one block of 32-byte multiples: every slot stays aligned
    FftwArray<float> work_;
    std::vector<std::array<Long, kBlockMeans>> means_;
    std::vector<BlockSpectrum> info_;
    std::array<const Long*, kSlots> owner_{};
    std::array<std::uint64_t, kSlots> checked_{};
    std::uint64_t made_ = 0;  // comparison scope of each slot's last check
    std::unordered_map<const Long*, int> slot_of_;
    int next_ = 0;
    int last_ = -1;
};
static_assert(kSpectrumBins * sizeof(fftwf_complex) % 64 == 0);

}  // namespace

NearCorrelation::NearCorrelation() : product_(kBlockSide * kNearPitch), out_(kBlockMeans) {
    // Cleared whole: stepping a float* from one complex's pair across the block is out of
    // that pair's bounds (clang's sanitizer reports it).
    std::memset(product_.get(), 0, sizeof(fftwf_complex) * kBlockSide * kNearPitch);
}

const float* NearCorrelation::run(const fftwf_complex* fa, const fftwf_complex* fb, int reach, int a_pitch) {
    const SpectrumPlans& plans = spectrum_plans();
    reach = std::clamp(reach, 0, kBlockSide / 2 - 1);
    static const bool avx = __builtin_cpu_supports("avx");
    (avx ? conjugate_products_avx : conjugate_products_plain)(fa, a_pitch, fb, product_.get());
    fftwf_execute_dft(plans.across_inverse, product_.get(), product_.get());
    // Each row is read once, so the inverse may use it up.
    for (int sj = -reach; sj <= reach; ++sj)
        fftwf_execute_dft_c2r(plans.row_inverse, product_.get() + size_t(sj & (kBlockSide - 1)) * kNearPitch,
                              out_.get() + size_t(sj + reach) * kBlockSide);
    return out_.get();
}

namespace {

// Sums of the open means, of their squares, and their count. Means are bytes: 4,096
// squares fit a 32-bit sum. A branch-free loop, so that the compiler can use the vector
// unit; whole numbers, the same sums in any order.
struct OpenSums {
    std::int32_t sum = 0, sum2 = 0, n = 0;
};
__attribute__((always_inline)) inline OpenSums open_sums_loop(const Long* means) {
    OpenSums s;
    for (int k = 0; k < kBlockMeans; ++k) {
        const std::int32_t v = open(means[k]) ? means[k] : 0;
        s.sum += v;
        s.sum2 += v * v;
        s.n += open(means[k]);
    }
    return s;
}
OpenSums open_sums_plain(const Long* means) { return open_sums_loop(means); }
// Eight lanes and a 32-bit multiply where AVX2 is there.
__attribute__((target("avx2"))) OpenSums open_sums_avx2(const Long* means) { return open_sums_loop(means); }

}  // namespace

double mean_free_blocks(const Long* means, float* out) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    const OpenSums s = avx2 ? open_sums_avx2(means) : open_sums_plain(means);
    const std::int32_t sum = s.sum, sum2 = s.sum2, n = s.n;
    if (n == 0) {
        std::fill(out, out + kBlockMeans, 0.0f);
        return 0;
    }
    const double mean = double(sum) / n;
    const float m = float(mean);
    // out[k] = float(open) * (float(means[k]) - m), four at a time (SSE2, which every
    // x86-64 has): the same operations on each value, so the same bits.
    static_assert(kBlockMeans % 4 == 0);
    const __m128i bias = _mm_set1_epi32(INT32_MIN);  // unsigned order as signed order
    const __m128i limit = _mm_set1_epi32(kMaskedBlock ^ INT32_MIN);
    const __m128 one = _mm_set1_ps(1.0f), vm = _mm_set1_ps(m);
    for (int k = 0; k < kBlockMeans; k += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(means + k));
        const __m128 is_open = _mm_and_ps(_mm_castsi128_ps(_mm_cmplt_epi32(_mm_xor_si128(v, bias), limit)), one);
        _mm_storeu_ps(out + k, _mm_mul_ps(is_open, _mm_sub_ps(_mm_cvtepi32_ps(v), vm)));
    }
    return std::max(0.0, double(sum2) - mean * double(sum));
}

Direction spectral_direction(const fftwf_complex* f) {
    const BinTable& t = bins();
    float jc = 0, js = 0, l2 = 0, w = 0;
#pragma omp simd reduction(+ : jc, js, l2, w)
    for (int k = 0; k < kSpectrumBins; ++k) {
        const float power = t.counts[size_t(k)] * (f[k][0] * f[k][0] + f[k][1] * f[k][1]);
        jc += power * t.cos2[size_t(k)];
        js += power * t.sin2[size_t(k)];
        l2 += power * t.length2[size_t(k)];
        w += power;
    }
    Direction d;
    if (w <= 0 || l2 <= 0) return d;
    d.angle = 0.5 * std::atan2(double(js), double(jc));
    d.frequency = std::sqrt(double(l2) / w);
    d.coherence = std::hypot(double(jc), double(js)) / l2;
    return d;
}

BlockSpectrum block_spectrum(const Long* means) {
    thread_local std::unique_ptr<SpectrumCache> cache;
    if (!cache) cache = std::make_unique<SpectrumCache>();
    return cache->get(means);
}

}  // namespace tavrin::fiducial
