// The fill against a plain transcription of its rules (recursive flood, maps cleared
// for every seed, a full scan to fill), on surfaces with many basins of every kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "pattern/liquid_fill.h"

using namespace tavrin;

namespace {

// Follows the fill rules step by step, as a slow reference for liquid_fill: a recursive flood,
// maps cleared for every seed, and a full scan to fill. It writes the reflection and the border
// ring into the grid it is given, so each run needs its own copy of the surface.
class ReferenceFill {
public:
    explicit ReferenceFill(Grid<Single>& v) : n(v.rows()), v(v) {}

    // Marks filled cells -1 and others 0; with reverse_fill the marks are swapped at the end.
    Grid<Integer> run(int avg_depth, bool reverse_fill) {
        Grid<Integer> filled(n, n, 0);
        double sum = 0;
        for (int r = 1; r <= n; ++r)
            for (int c = 1; c <= n; ++c) sum += v(r, c);
        // The mean is taken before the ring is raised, so the mean and the reflection depend on
        // the surface alone.
        const double mean = sum / (double(n) * n);
        // Reflecting about the mean, v' = 2·mean - v, turns peaks into pits: a value 30 above the
        // mean becomes 30 below it.
        if (reverse_fill)
            for (int r = 1; r <= n; ++r)
                for (int c = 1; c <= n; ++c) v(r, c) = Single(2 * mean - v(r, c));
        // Rows and columns 1, 2, n-1 and n become 255, a wall that only a level above 255 can
        // cover; flooding any cell in that band also ends the rise.
        for (int r = 1; r <= n; ++r)
            for (int c = 1; c <= n; ++c)
                if (r <= 2 || r >= n - 1 || c <= 2 || c >= n - 1) v(r, c) = 255;

        struct Seed {
            int r, c;
            Single value;
        };
        std::vector<Seed> seeds;
        for (int r = 2; r <= n - 1; ++r)
            for (int c = 2; c <= n - 1; ++c) {
                // A seed lies strictly below the mean and strictly below all eight neighbours, so
                // a flat bottom yields no seed.
                if (!(v(r, c) < Single(mean))) continue;
                bool ok = true;
                for (int i = -1; i <= 1; ++i)
                    for (int j = -1; j <= 1; ++j)
                        if ((i || j) && !(v(r + i, c + j) > v(r, c))) ok = false;
                if (!ok) continue;
                // Finding a 9001st seed abandons the fill and returns all zeros. This holds even
                // when reversed, because the inversion at the end is skipped.
                if (seeds.size() == 9000) return filled;
                auto at = seeds.begin();
                while (at != seeds.end() && !(at->value > v(r, c))) ++at;
                seeds.insert(at, {r, c, v(r, c)});
            }

        for (const Seed& s : seeds) {
            // A seed that already lies in cells filled by an earlier seed starts no basin of its
            // own.
            if (filled(s.r, s.c) != 0) continue;
            stop = 0;
            int fill_level = 0;
            long basin_count = 0;
            double basin_volume = 0;
            // Each seed starts from its own cell with all maps cleared, so basins of different
            // seeds never see each other.
            front_list.assign(1, {s.r, s.c});
            pool.assign(size_t(n) * n, 0);
            front.assign(size_t(n) * n, 0);
            basin.assign(size_t(n) * n, 0);
            while (stop == 0) {
                ++fill_level;
                pool_volume = 0;
                pool_count = 0;
                pool_list.clear();
                new_front_list.clear();
                // The water level is the seed value plus the number of levels raised; level 1
                // floods only cells below seed + 1.
                const Single L = Single(fill_level) + s.value;
                for (const auto& [fr, fc] : front_list) {
                    // A front cell below the level joins the pool and spreads. One at or above the
                    // level is carried to the next front.
                    if (L > v(fr, fc)) {
                        pool[idx(fr, fc)] = 1;
                        ++pool_count;
                        if (pool_count == 10000) stop = -1;
                        // Adds L - v for the entry cell, the same depth that flood adds for each
                        // cell it reaches.
                        pool_volume = s.value + pool_volume + fill_level - double(v(fr, fc));
                        pool_list.push_back({fr, fc});
                        flood(fr, fc, L);
                        if (stop) break;
                    } else {
                        if (new_front_list.size() == 10000) {
                            stop = -1;
                            break;
                        }
                        new_front_list.push_back({fr, fc});
                    }
                }
                // A level whose cells average more than one unit deep (pool_volume above
                // pool_count) faces a check. With no basin yet it ends the rise; otherwise it ends
                // it when the basin's average depth exceeds 50 times the level's. Levels averaging
                // one unit or less pass this check.
                if (pool_count < pool_volume) {
                    if (basin_count == 0)
                        stop = -1;
                    else if (basin_volume / basin_count > pool_volume * 50 / pool_count)
                        stop = -1;
                }
                if (stop) break;
                // Raising the level one unit deepens every accepted cell by one, so basin_count is
                // added too. For example, 9 cells holding 9 become 9 + 9 + pool_volume.
                basin_volume = basin_count + basin_volume + pool_volume;
                basin_count += pool_count;
                // Cells not flooded at this level form the next front.
                front_list = new_front_list;
                for (const auto& [pr, pc] : pool_list) basin[idx(pr, pc)] = 1;
            }
            // Only a basin averaging more than one unit deep fills. Depth is measured from
            // fill_level, the level at which the rise stopped. Cells of that rejected level are in
            // pool but not in basin, so they are left out.
            if (basin_count < basin_volume)
                for (int r = 1; r <= n; ++r)
                    for (int c = 1; c <= n; ++c)
                        if (basin[idx(r, c)] && pool[idx(r, c)] &&
                            Single(fill_level + double(s.value) - v(r, c)) > Single(avg_depth))
                            filled(r, c) = -1;
        }
        if (reverse_fill)
            for (Integer& x : filled) x = x == 0 ? -1 : 0;
        return filled;
    }

private:
    // Row-major offset for 1-based (r, c).
    size_t idx(int r, int c) const { return size_t(r - 1) * n + size_t(c - 1); }

    // Floods depth-first from a cell just added to the pool, adding each neighbour below L and
    // recursing into it. Neighbours at or above L go once onto the next front. A flooded cell in
    // the outer two-cell band, 5000 pool cells or a full front list sets stop, which ends the
    // rise.
    void flood(int r, int c, Single L) {
        if (r <= 2 || r >= n - 1 || c <= 2 || c >= n - 1) {
            stop = -1;
            return;
        }
        for (int qr = r - 1; qr <= r + 1; ++qr)
            for (int qc = c - 1; qc <= c + 1; ++qc) {
                if (v(qr, qc) < L) {
                    // The centre cell is already in the pool and is skipped here, as is any cell
                    // flooded at this or a lower level.
                    if (pool[idx(qr, qc)]) continue;
                    pool[idx(qr, qc)] = 1;
                    ++pool_count;
                    pool_volume += L - v(qr, qc);
                    if (pool_count >= 5000) {
                        stop = -1;
                        return;
                    }
                    pool_list.push_back({qr, qc});
                    flood(qr, qc, L);
                } else if (!front[idx(qr, qc)]) {
                    if (new_front_list.size() == 10000) {
                        stop = -1;
                        return;
                    }
                    new_front_list.push_back({qr, qc});
                    front[idx(qr, qc)] = 1;
                }
            }
    }

    int n;
    Grid<Single>& v;
    // 0 while the level is still rising; -1 once a limit, the ring or a rejected level ends it.
    int stop = 0;
    int pool_count = 0;
    double pool_volume = 0;
    // Per-cell flags. pool collects every flooded cell over all levels of one seed; basin holds
    // only the accepted levels.
    std::vector<char> pool, front, basin;
    std::vector<std::pair<int, int>> front_list, new_front_list, pool_list;
};

// Box-blurred noise scaled to 0..254.
Grid<Single> noise_surface(unsigned seed, int passes, int step) {
    // A fixed seed makes each surface the same on every run.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    const int n = kGridSize;
    std::vector<double> f(size_t(n) * n);
    for (double& x : f) x = u(rng);
    for (int p = 0; p < passes; ++p) {  // box blurs
        std::vector<double> g(f.size());
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                double s = 0;
                for (int i = -step; i <= step; ++i)
                    for (int j = -step; j <= step; ++j) s += f[size_t(((r + i + n) % n) * n + (c + j + n) % n)];
                g[size_t(r * n + c)] = s;
            }
        f.swap(g);
    }
    const auto [lo, hi] = std::minmax_element(f.begin(), f.end());
    Grid<Single> out(n, n);
    // Min-max scaling to 0..254 keeps the whole surface below the ring's 255.
    for (size_t i = 0; i < f.size(); ++i) out.data()[i] = Single((f[i] - *lo) * 254 / (*hi - *lo));
    return out;
}

}  // namespace

TEST(LiquidFillReference, SameResultAsThePlainRules) {
    struct Case {
        unsigned seed;
        int passes, step;  // blur: few and small passes make many small basins
        bool reverse;
        int depth;
    };
    const Case cases[] = {
        {1, 2, 3, false, 1}, {1, 2, 3, true, 10}, {1, 2, 3, false, 40},  // about 650 seeds
        {2, 3, 2, true, 1},  {2, 3, 2, false, 10},                      // about 440 seeds
        {3, 1, 1, false, 10}, {3, 1, 1, true, 40},                      // about 4000 seeds
        {4, 2, 6, false, 10}, {4, 2, 6, true, 40},                      // about 300 wide basins
    };
    for (const Case& k : cases) {
        const Grid<Single> surface = noise_surface(k.seed, k.passes, k.step);
        // Each fill gets its own copy, since the reference writes into its grid.
        Grid<Single> a = surface, b = surface;
        const LiquidFillResult fast = liquid_fill(a, k.depth, k.reverse);
        const Grid<Integer> plain = ReferenceFill(b).run(k.depth, k.reverse);
        ASSERT_FALSE(fast.too_many_seeds);
        // Requiring over 5000 filled cells keeps the comparison from passing on two empty results.
        EXPECT_GT(std::count(plain.begin(), plain.end(), Integer(-1)), 5000);
        EXPECT_TRUE(fast.filled == plain) << "surface " << k.seed << " reverse " << k.reverse << " depth " << k.depth;
    }
}

TEST(LiquidFillReference, FramedSurfaceWithBasinsUpToTheLimits) {
    // A high frame, as the correlation leaves around the extract: basins grow over the
    // whole inside until a level passes the flood limits or the front outgrows its list.
    Grid<Single> surface = noise_surface(7, 3, 4);
    for (int r = 1; r <= kGridSize; ++r)
        for (int c = 1; c <= kGridSize; ++c)
            if (r <= 12 || r > kGridSize - 12 || c <= 12 || c > kGridSize - 12) surface(r, c) = 240.0f;
    for (const bool reverse : {false, true}) {
        Grid<Single> a = surface, b = surface;
        const LiquidFillResult fast = liquid_fill(a, 20, reverse);
        const Grid<Integer> plain = ReferenceFill(b).run(20, reverse);
        EXPECT_TRUE(fast.filled == plain) << "reverse " << reverse;
    }
}

TEST(LiquidFillReference, DeepBasinStopsWhenItSpillsOntoAShallowShelf) {
    // A deep pit (5 d - 100) inside a wall of 199.5 with a shelf of 198.5 beyond it.
    // Level 200 floods wall and shelf, about 1.3 deep on average, while the pit averages
    // about 100 deep, more than 50 times that: the rise stops at level 200 and the basin
    // is the pit. Neither the flood limit nor the ring is reached.
    Grid<Single> g(kGridSize, kGridSize, 230.0f);
    for (int r = 1; r <= kGridSize; ++r)
        for (int c = 1; c <= kGridSize; ++c) {
            const double d = std::sqrt(double((r - 128) * (r - 128) + (c - 128) * (c - 128)));
            if (d < 59)
                g(r, c) = Single(5 * d - 100);
            else if (d < 61)
                g(r, c) = 199.5f;
            else if (d < 70)
                g(r, c) = 198.5f;
        }
    Grid<Single> a = g, b = g;
    const LiquidFillResult fast = liquid_fill(a, 30, false);
    EXPECT_TRUE(fast.filled == ReferenceFill(b).run(30, false));
    for (int r = 1; r <= kGridSize; ++r)
        for (int c = 1; c <= kGridSize; ++c) {
            // g below 196 selects the pit, whose cells stay under 5·59 - 100 = 195. Filled cells
            // lie more than 30 below the stop level 200.
            const bool expect = g(r, c) < 196.0f && Single(200.0 - g(r, c)) > 30.0f;
            ASSERT_EQ(fast.filled(r, c) == -1, expect) << r << "," << c;
        }
}

TEST(LiquidFillReference, LevelOverflowingTheFloodStopsInsideIt) {
    // A wide pit (100 + d) with a shelf of 195.5 around it: level 196 floods the whole
    // shelf, about 5300 cells, past the flood limit, though its ~700 front cells keep it
    // from being foreseen. The rise stops at level 196.
    Grid<Single> g(kGridSize, kGridSize, 230.0f);
    for (int r = 1; r <= kGridSize; ++r)
        for (int c = 1; c <= kGridSize; ++c) {
            const double d = std::sqrt(double((r - 128) * (r - 128) + (c - 128) * (c - 128)));
            if (d < 95)
                g(r, c) = Single(100 + d);
            else if (d < 103.5)
                g(r, c) = 195.5f;
        }
    Grid<Single> a = g, b = g;
    const LiquidFillResult fast = liquid_fill(a, 40, false);
    EXPECT_TRUE(fast.filled == ReferenceFill(b).run(40, false));
    for (int r = 1; r <= kGridSize; ++r)
        for (int c = 1; c <= kGridSize; ++c) {
            // The pit stays under 100 + 95 = 195 and the shelf is 195.5, so g below 195 selects
            // the pit. Filled cells lie more than 40 below the stop level 196.
            const bool expect = g(r, c) < 195.0f && Single(196.0 - g(r, c)) > 40.0f;
            ASSERT_EQ(fast.filled(r, c) == -1, expect) << r << "," << c;
        }
}

TEST(LiquidFillReference, ReusedFillReplaysTheSameBasinsAtEveryDepth) {
    LiquidFill reused;
    const Grid<Single> first = noise_surface(5, 2, 3);
    // The depths go up, down and back to 40, so no result may depend on the depth asked before it.
    for (const int depth : {40, 1, 10, 100, 3, 40}) {
        const LiquidFillResult again = reused.run(first, depth, false);
        EXPECT_TRUE(again.filled == make_filled_image(first, depth, false).filled) << depth;
    }
    // Flooding the rest ahead leaves every depth a replay with the same outcome.
    while (reused.flood_pending(50) > 0) {
    }
    // Once nothing is pending, a further call floods nothing and reports 0.
    EXPECT_EQ(reused.flood_pending(1), 0);
    for (const int depth : {100, 2})
        EXPECT_TRUE(reused.run(first, depth, false).filled == make_filled_image(first, depth, false).filled);
    // A new surface, or the other fill direction, starts afresh.
    const Grid<Single> second = noise_surface(6, 2, 3);
    // Compares against a fresh make_filled_image for the new surface and for each fill direction.
    EXPECT_TRUE(reused.run(second, 10, false).filled == make_filled_image(second, 10, false).filled);
    EXPECT_TRUE(reused.run(second, 10, true).filled == make_filled_image(second, 10, true).filled);
}
