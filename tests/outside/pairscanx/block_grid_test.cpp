/*
 * Checks two things: pooled_value must round 4 * sum / n the way std::lround does, and
 * prepare_grid must give the same levels whether it fills an existing BlockGrid or builds a fresh
 * one. Seeded random block images are prepared both ways, with masks that change from print to
 * print and one change of layout between them. The fresh grid's fine level is checked cell by cell
 * against the input, padding included. The reused grid's fine and coarse levels are then compared
 * with it field by field.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>
#include "outside/pairscanx/block_grid.h"

namespace {

using namespace tavrin::pairscanx;

// n from 1 to 64 and sums up to 63n cover every total of up to 64 block values 0..63. For example,
// sum 1 and n 8 gives 0.5, which lround takes to 1.
TEST(BlockGrid, PooledValuesRoundAsTheLibraryDoes) {
    for (int n = 1; n <= 64; ++n)
        for (int sum = 0; sum <= 63 * n; ++sum)
            ASSERT_EQ(pooled_value(sum, n), int(std::lround(4.0 * double(sum) / n))) << sum << " / " << n;
}

TEST(BlockGrid, AGridReusedForAnotherPrintEqualsAFreshOne) {
    // Masks that differ from print to print (masked cells of the first must not linger
    // in the second), and a change of layout between them.
    std::mt19937 rng(5);
    // The generator is shared, so each print gets different values. A block is masked with
    // probability masked_percent / 100; otherwise it gets a value from 0 to 63.
    auto blocks = [&](int rows, int cols, int masked_percent) {
        std::uniform_int_distribution<int> v(0, 63), m(0, 99);
        std::vector<std::uint8_t> b(size_t(rows) * size_t(cols));
        for (auto& x : b) x = m(rng) < masked_percent ? kMaskedBlock : std::uint8_t(v(rng));
        return b;
    };
    struct Print {
        int rows, cols, pool, masked_percent;
    };
    BlockGrid reused;
    for (const Print& p : {Print{64, 64, 2, 40}, Print{64, 64, 2, 5}, Print{64, 64, 2, 100}, Print{32, 52, 4, 20},
                           Print{64, 64, 2, 30}}) {
        const auto b = blocks(p.rows, p.cols, p.masked_percent);
        prepare_grid(b, p.rows, p.cols, p.pool, p.pool, 2, 6, reused);
        const BlockGrid fresh = prepare_grid(b, p.rows, p.cols, p.pool, p.pool, 2, 6);
        // The fine level cell by cell as its definition reads, padding included.
        const Level& f = fresh.fine;
        int unmasked = 0;
        std::array<std::int64_t, 4> quarters{};
        // Walks every row and column slot the level stores, padding included. Cells outside the
        // input read as kMaskedBlock. An open cell must carry its value, unit 1 and all_ones -1; a
        // masked cell must be 0 in all three.
        for (int r = -f.pad; r < f.rows + f.pad; ++r)
            for (int c = -f.pad; c < f.stride - f.pad; ++c) {
                const bool inside = r >= 0 && r < f.rows && c >= 0 && c < f.cols;
                const int v = inside ? b[size_t(r) * size_t(f.cols) + size_t(c)] : kMaskedBlock;
                const bool open = v < kMaskedBlock;
                const auto k = size_t(f.at(r, c));
                ASSERT_EQ(f.value[k], open ? v : 0) << r << ", " << c;
                ASSERT_EQ(f.unit[k], open ? 1 : 0) << r << ", " << c;
                ASSERT_EQ(f.all_ones[k], open ? -1 : 0) << r << ", " << c;
                unmasked += open;
                // Quarters are numbered 0 top-left, 1 top-right, 2 bottom-left and 3 bottom-right;
                // r 40, c 10 in a 64 x 64 grid lands in 2. Padding cells are not counted.
                if (inside) quarters[size_t((r < f.rows / 2 ? 0 : 2) + (c < f.cols / 2 ? 0 : 1))] += open;
            }
        EXPECT_EQ(f.unmasked, unmasked);
        EXPECT_EQ(fresh.quarter_unmasked, quarters);
        EXPECT_EQ(reused.quarter_unmasked, quarters);
        for (const auto& [got, want] : {std::pair{&reused.fine, &fresh.fine}, std::pair{&reused.coarse, &fresh.coarse}}) {
            EXPECT_EQ(got->stride, want->stride);
            EXPECT_EQ(got->unmasked, want->unmasked);
            EXPECT_EQ(got->value, want->value);
            EXPECT_EQ(got->unit, want->unit);
            EXPECT_EQ(got->all_ones, want->all_ones);
        }
    }
}

}  // namespace
