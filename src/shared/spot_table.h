#pragma once
// The spot table: up to 1000 rows of score, row (y), column (x), type and seed
// exclusion flag, `spot_count` of them valid. After the spot stage it is sorted by
// score, highest first, with at most 100 rows.
#include <array>
#include <cstddef>
#include "numeric_types.h"

namespace tavrin {

struct Spot {
    Single score = 0;
    Single row = 0;      // y
    Single col = 0;      // x
    Single type = 0;     // 1, 2 or 3
    Single excluded = 0; // seed exclusion flag
};

struct SpotTable {
    static constexpr int kCapacity = 1000;
    static constexpr int kMaxKept = 100;
    std::array<Spot, kCapacity> rows{};
    int spot_count = 0;

    // 1-based access like the rest of the pattern analysis.
    Spot& operator[](int k) { return rows[size_t(k - 1)]; }
    const Spot& operator[](int k) const { return rows[size_t(k - 1)]; }
    bool full() const { return spot_count >= kCapacity; }
};

// Seed triangles: up to 9 triangles of spot numbers.
struct SeedSets {
    static constexpr int kCapacity = 9;
    std::array<std::array<Integer, 3>, kCapacity> sets{};
    int seed_set_count = 0;
};

}  // namespace tavrin
