#pragma once
// The front of one basin of the liquid fill: the cells around the flooded area, in the
// order the fill examines them. Each level floods only the front cells lying below it;
// the others keep their places. A flooded cell's place is taken by the cells its flood
// found, in the order found. Instead of walking the whole front at every level, each
// cell is filed under the level that will flood it and carries an order label, so a
// level touches only its own cells and still takes them in front order.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrin {

class FillFront {
public:
    // The front holds the seed alone, due at level 1.
    void reset(int seed_cell);

    int size() const { return size_; }

    // The entries due at `level`, in front order.
    const std::vector<int>& due(int level);
    int cell(int entry) const { return entries_[size_t(entry)].cell; }

    // Puts `cells` (each due at the matching entry of `levels`) in the place of `entry`.
    void replace(int entry, const std::vector<int>& cells, const std::vector<int>& levels);

private:
    static constexpr int kHead = 0;
    static constexpr int kTail = 1;
    struct Entry {
        int cell;
        std::uint64_t label;
        int prev, next;
    };

    int add(int cell, int level);
    void relabel();

    std::vector<Entry> entries_;  // 0 and 1 are the ends of the list; used_ in use
    int used_ = 0;
    std::vector<std::vector<int>> buckets_;  // entry numbers by the level that floods them
    int top_bucket_ = 0;                     // buckets above it are empty
    std::vector<int> due_;
    int size_ = 0;
};

}  // namespace tavrin
