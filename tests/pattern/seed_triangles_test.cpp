#include <gtest/gtest.h>

#include "pattern/seed_triangles.h"

namespace {

using namespace tavrin;
using Triangle = std::array<Integer, 3>;

SpotTable table_of(std::initializer_list<std::pair<float, float>> rows_cols) {
    SpotTable t;
    for (auto [r, c] : rows_cols) t[++t.spot_count] = Spot{10, r, c, 1, 0};
    return t;
}

std::vector<Triangle> sets_of(const SeedSets& s) {
    return std::vector<Triangle>(s.sets.begin(), s.sets.begin() + s.seed_set_count);
}

TEST(SeedWindows, LayoutFollowsSpotCount) {
    struct Case {
        int show_n_spots, size, n_starts, last_start, distance;
    };
    for (const Case& c : {Case{0, 192, 2, 64, 100}, Case{40, 192, 2, 64, 100}, Case{41, 128, 3, 128, 50},
                          Case{45, 128, 3, 128, 50}}) {
        const SeedWindows w = seed_windows(c.show_n_spots);
        EXPECT_EQ(w.size, c.size) << c.show_n_spots;
        EXPECT_EQ(w.n_starts, c.n_starts) << c.show_n_spots;
        EXPECT_EQ(w.starts[w.n_starts - 1], c.last_start) << c.show_n_spots;
        EXPECT_EQ(w.start_distance, c.distance) << c.show_n_spots;
    }
}

// A square of spots inside the overlap of all four 192-windows; spot 1 lies on the
// margin (row 18 with border 12) and so in no window.
TEST(SeedTriangles, FourWindowsPickingOneTriangleStoreOneSet) {
    const SpotTable t = table_of({{18, 100}, {70, 70}, {70, 180}, {180, 70}, {180, 180}});
    SeedSets seeds;
    const SeedOutcome out = place_seeds(t, 5, 40, 12, seeds);
    EXPECT_EQ(out.start_distance, 100);
    EXPECT_EQ(out.windows_yielding, 4);
    EXPECT_EQ(sets_of(seeds), (std::vector<Triangle>{{2, 3, 4}}));
}

TEST(SeedTriangles, ExcludedSpotTakesNoPart) {
    SpotTable t = table_of({{18, 100}, {70, 70}, {70, 180}, {180, 70}, {180, 180}});
    t[2].excluded = kSeedExcluded;
    SeedSets seeds;
    place_seeds(t, 5, 40, 12, seeds);
    // Three spots left: no third vertex qualifies, so the window keeps its last spot.
    EXPECT_EQ(sets_of(seeds), (std::vector<Triangle>{{3, 4, 5}}));
}

TEST(SeedTriangles, HiddenSpotsTakeNoPart) {
    const SpotTable t = table_of({{70, 70}, {70, 180}, {180, 70}, {180, 180}});
    SeedSets seeds;
    place_seeds(t, 2, 40, 12, seeds);
    EXPECT_EQ(seeds.seed_set_count, 0);
}

// Nine 128-windows at 45 spots. The third vertex needs a doubled area above 5000:
// (100, 30) gives 70*70 = 4900 and fails, so the window falls back to its last spot;
// (102, 30) gives 72*70 = 5040.
TEST(SeedTriangles, NineWindowsAndTheAreaThreshold) {
    SeedSets seeds;
    const SpotTable narrow = table_of({{30, 30}, {30, 100}, {100, 30}, {100, 100}, {60, 60}});
    SeedOutcome out = place_seeds(narrow, 5, 45, 12, seeds);
    EXPECT_EQ(out.start_distance, 50);
    EXPECT_EQ(out.windows_yielding, 1);
    EXPECT_EQ(sets_of(seeds), (std::vector<Triangle>{{1, 2, 5}}));

    const SpotTable wide = table_of({{30, 30}, {30, 100}, {102, 30}, {100, 100}, {60, 60}});
    place_seeds(wide, 5, 45, 12, seeds);
    EXPECT_EQ(sets_of(seeds), (std::vector<Triangle>{{1, 2, 3}}));

    // Under 40 spots the search starts at D = 90 and settles at 70 on another triangle.
    place_seeds(wide, 5, 40, 12, seeds);
    EXPECT_EQ(sets_of(seeds), (std::vector<Triangle>{{1, 3, 4}}));
}

// At D = 90 no spot lies far enough from the first, so the second vertex is the
// last-but-one spot and no third is found; at D = 80 spot 3 (82.5 away) is second and
// spot 4 third (area |110*20 - 110*80| = 6600).
TEST(SeedTriangles, StartDistanceShrinksByTens) {
    const SpotTable t = table_of({{30, 30}, {30, 75}, {110, 50}, {140, 140}, {60, 60}});
    SeedSets seeds;
    place_seeds(t, 5, 40, 12, seeds);
    EXPECT_EQ(sets_of(seeds), (std::vector<Triangle>{{1, 3, 4}}));
}

TEST(SeedTriangles, NoTriangleLeavesNoSet) {
    SeedSets seeds;
    seeds.seed_set_count = 2;
    seeds.sets[0] = {7, 8, 9};
    const SpotTable t = table_of({{30, 30}, {35, 40}, {30, 150}, {150, 30}, {150, 150}});
    const SeedOutcome out = place_seeds(t, 5, 45, 12, seeds);
    EXPECT_EQ(out.windows_yielding, 0);
    EXPECT_EQ(seeds.seed_set_count, 0);
    EXPECT_EQ(seeds.sets[0], (Triangle{0, 0, 0}));

    // The same spots under 40 share one 192-window: spot 3 is the first 90 away.
    place_seeds(t, 5, 40, 12, seeds);
    EXPECT_EQ(sets_of(seeds), (std::vector<Triangle>{{1, 3, 4}}));
}

}  // namespace
