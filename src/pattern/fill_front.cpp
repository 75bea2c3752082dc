/*
 * Keeps the fill front as a doubly linked list of entries between two sentinel ends, plus buckets
 * of entry numbers filed by the level that floods them. Each entry carries a label that grows
 * along the list, so due() can sort one bucket into front order without walking the list.
 * replace() unlinks a flooded entry and splices its new cells into its place, giving them evenly
 * spaced labels in the gap between its neighbours, or calling relabel() when the gap is too
 * narrow. reset() must run before any other call.
 */
#include "fill_front.h"

#include <algorithm>
#include <limits>

namespace tavrin {

void FillFront::reset(int seed_cell) {
    // Buckets above top_bucket_ are already empty, so only those up to it are cleared.
    for (int b = 0; b <= top_bucket_ && b < int(buckets_.size()); ++b) buckets_[size_t(b)].clear();
    top_bucket_ = 0;
    if (entries_.size() < 64) entries_.resize(64);
    entries_[kHead] = {-1, 0, -1, kTail};
    entries_[kTail] = {-1, std::numeric_limits<std::uint64_t>::max(), kHead, -1};
    used_ = 2;
    size_ = 0;
    const int e = add(seed_cell, 1);
    // The seed takes 2^63, midway between the head's 0 and the tail's maximum, leaving equal room
    // on both sides.
    entries_[size_t(e)].label = std::uint64_t(1) << 63;
    entries_[size_t(e)].prev = kHead;
    entries_[size_t(e)].next = kTail;
    entries_[kHead].next = e;
    entries_[kTail].prev = e;
}

int FillFront::add(int cell, int level) {
    // Entries are addressed by index, so doubling the vector keeps every entry number valid.
    if (used_ == int(entries_.size())) entries_.resize(entries_.size() * 2);
    const int e = used_++;
    entries_[size_t(e)] = {cell, 0, -1, -1};
    if (level >= int(buckets_.size())) buckets_.resize(size_t(level) + 64);
    buckets_[size_t(level)].push_back(e);
    top_bucket_ = std::max(top_bucket_, level);
    ++size_;
    return e;
}

const std::vector<int>& FillFront::due(int level) {
    due_.clear();
    if (level < int(buckets_.size())) due_.swap(buckets_[size_t(level)]);
    std::sort(due_.begin(), due_.end(),
              [this](int a, int b) { return entries_[size_t(a)].label < entries_[size_t(b)].label; });
    return due_;
}

void FillFront::replace(int entry, const std::vector<int>& cells, const std::vector<int>& levels) {
    const int prev = entries_[size_t(entry)].prev;
    const int next = entries_[size_t(entry)].next;
    entries_[size_t(prev)].next = next;
    entries_[size_t(next)].prev = prev;
    --size_;
    // The removed entry's slot is not reused; with no cells the entry is just dropped from the
    // list.
    if (cells.empty()) return;

    int before = prev;
    const int first = used_;
    for (size_t i = 0; i < cells.size(); ++i) {
        const int e = add(cells[i], levels[i]);
        entries_[size_t(e)].prev = before;
        entries_[size_t(before)].next = e;
        before = e;
    }
    entries_[size_t(before)].next = next;
    entries_[size_t(next)].prev = before;

    const std::uint64_t lo = entries_[size_t(prev)].label;
    const std::uint64_t gap = entries_[size_t(next)].label - lo;
    const std::uint64_t slots = std::uint64_t(cells.size()) + 1;
    // For example, neighbours labelled 10 and 13 with three new cells give 3 / 4 = 0, so no
    // spacing fits and every label is spread again.
    if (gap / slots == 0) {
        relabel();
        return;
    }
    const std::uint64_t step = gap / slots;
    // For example, neighbours labelled 0 and 100 with three cells give a step of 25 and labels 25,
    // 50, 75, all below the next label.
    for (size_t i = 0; i < cells.size(); ++i) entries_[size_t(first) + i].label = lo + step * (i + 1);
}

// Spreads the labels evenly again when a gap has run out.
void FillFront::relabel() {
    // With 3 entries the step is a quarter of the maximum, so the last label, three steps, stays
    // below the tail's.
    const std::uint64_t step = std::numeric_limits<std::uint64_t>::max() / (std::uint64_t(size_) + 1);
    std::uint64_t label = 0;
    for (int e = entries_[kHead].next; e != kTail; e = entries_[size_t(e)].next)
        entries_[size_t(e)].label = label += step;
}

}  // namespace tavrin
