#include "outside/dotvane/detail_store.h"

#include <algorithm>
#include <cstring>
#include <immintrin.h>
#include <unordered_map>
#include <vector>

#include "outside/dotvane/comparison_scope.h"
#include "shared/block_detail.h"

namespace tavrin::fiducial {

namespace {

constexpr int kN = kBlockSide;

// open[k] = 1 where means[k] is an open mean, else 0; value[k] = float(means[k]) there,
// else 0. Eight at a time (SSE2, which every x86-64 has): masks are scattered, and a
// branch per block would stall on them.
void mark_open(const Long* means, unsigned char* open, float* value) {
    static_assert(kBlockMeans % 8 == 0 && sizeof(Long) == 4);
    const __m128i bias = _mm_set1_epi32(INT32_MIN);  // unsigned order as signed order
    const __m128i limit = _mm_set1_epi32(kMaskedBlock ^ INT32_MIN);
    const __m128i one = _mm_set1_epi8(1);
    for (int k = 0; k < kBlockMeans; k += 8) {
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(means + k));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(means + k + 4));
        const __m128i m0 = _mm_cmplt_epi32(_mm_xor_si128(v0, bias), limit);
        const __m128i m1 = _mm_cmplt_epi32(_mm_xor_si128(v1, bias), limit);
        _mm_storeu_ps(value + k, _mm_and_ps(_mm_castsi128_ps(m0), _mm_cvtepi32_ps(v0)));
        _mm_storeu_ps(value + k + 4, _mm_and_ps(_mm_castsi128_ps(m1), _mm_cvtepi32_ps(v1)));
        const __m128i bytes = _mm_and_si128(_mm_packs_epi16(_mm_packs_epi32(m0, m1), _mm_setzero_si128()), one);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(open + k), bytes);
    }
}

void make_detail(const Long* means, Detail& d) {
    thread_local std::uint64_t made = 0;
    d.serial = ++made;
    std::memcpy(d.means.data(), means, sizeof(Long) * kBlockMeans);
    std::array<float, kBlockMeans> v;  // every element set below
    mark_open(means, d.open.data(), v.data());
    // The layout is a 64 by 64 array either way round; the detail does not mind which.
    d.flat = block_detail(v.data(), d.open.data(), kN, kN, d.value.data()) <= 0;
    // Marks are 0 or 1, so & stands for && without a branch per block; the last row and
    // column have no blocks after them.
    const unsigned char* o = d.open.data();
    unsigned char* quad = d.quad_open.data();
    for (int j = 0; j < kN - 1; ++j) {
        for (int i = 0; i < kN - 1; ++i) {
            const int k = i + kN * j;
            quad[k] = o[k] & o[k + 1] & o[k + kN] & o[k + kN + 1];
        }
        quad[kN - 1 + kN * j] = 0;
    }
    std::fill(quad + kN * (kN - 1), quad + kBlockMeans, 0);
}

// Slots are made as they are first needed: a thread that compares a few extracts keeps
// a few.
class DetailCache {
public:
    static constexpr int kSlots = 512;
    DetailCache() : slots_(size_t(kSlots)) {}

    Detail& get(const Long* means) {
        // A comparison asks for A's and B's details in turn, several times: the two slots
        // handed out last are looked at before the map (a slot's owner is the key the map
        // holds for it).
        int s = -1;
        if (last_ >= 0 && owner_[size_t(last_)] == means)
            s = last_;
        else if (before_last_ >= 0 && owner_[size_t(before_last_)] == means)
            s = before_last_;
        else if (const auto found = slot_of_.find(means); found != slot_of_.end())
            s = found->second;
        if (s >= 0) {
            Detail& d = *slots_[size_t(s)];
            if (needs_check(d.checked) && std::memcmp(d.means.data(), means, sizeof(Long) * kBlockMeans) != 0)
                make_detail(means, d);
            use(s);
            return d;
        }
        s = next_;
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
        use(s);
        return *slots_[size_t(s)];
    }

private:
    void use(int s) {
        if (s != last_) before_last_ = last_, last_ = s;
    }

    std::vector<std::unique_ptr<Detail>> slots_;
    std::array<const Long*, kSlots> owner_{};
    std::unordered_map<const Long*, int> slot_of_;
    int next_ = 0;
    int last_ = -1;
    int before_last_ = -1;
};

}  // namespace

Detail& cached_detail(const Long* means) {
    thread_local std::unique_ptr<DetailCache> cache;
    if (!cache) cache = std::make_unique<DetailCache>();
    return cache->get(means);
}

}  // namespace tavrin::fiducial
