#include "outside/dotvane/detail_store.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "outside/dotvane/comparison_scope.h"
#include "shared/block_detail.h"

namespace tavrin::fiducial {

namespace {

constexpr int kN = kBlockSide;

bool open_mean(Long v) { return std::uint32_t(v) < std::uint32_t(kMaskedBlock); }

void make_detail(const Long* means, Detail& d) {
    thread_local std::uint64_t made = 0;
    d.serial = ++made;
    std::memcpy(d.means.data(), means, sizeof(Long) * kBlockMeans);
    std::array<float, kBlockMeans> v;  // every element set below
    for (int k = 0; k < kBlockMeans; ++k) {
        d.open[size_t(k)] = open_mean(means[k]);
        v[size_t(k)] = d.open[size_t(k)] ? float(means[k]) : 0.0f;
    }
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

}  // namespace

Detail& cached_detail(const Long* means) {
    thread_local std::unique_ptr<DetailCache> cache;
    if (!cache) cache = std::make_unique<DetailCache>();
    return cache->get(means);
}

}  // namespace tavrin::fiducial
