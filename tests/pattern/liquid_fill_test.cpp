#include <gtest/gtest.h>

#include <cmath>

#include "pattern/liquid_fill.h"
#include "spot_fixtures.h"

using namespace tavrin;

namespace {

// A cone of `base` + floor(distance) around (cr, cc), capped at `top`.
Grid<Single> cone(int cr, int cc, float base, float top) {
    Grid<Single> g(kGridSize, kGridSize);
    for (int r = 1; r <= kGridSize; ++r)
        for (int c = 1; c <= kGridSize; ++c) {
            const double d = std::sqrt(double((r - cr) * (r - cr) + (c - cc) * (c - cc)));
            g(r, c) = std::min(top, base + float(std::floor(d)));
        }
    return g;
}

int filled_count(const LiquidFillResult& f) {
    return int(std::count(f.filled.begin(), f.filled.end(), Integer(-1)));
}

}  // namespace

TEST(LiquidFill, BowlFillsCellsDeeperThanTheAveragingDepthBelowTheStopLevel) {
    // Seed 80, rim 100: every level floods cells exactly one unit deep, until the
    // plateau floods beyond the flood limit at level 101. The stop level is 101.
    const Grid<Single> surface = cone(128, 128, 80, 100);
    const LiquidFillResult f = make_filled_image(surface, 10, false);
    EXPECT_EQ(f.seed_count, 1);
    for (int r = 1; r <= kGridSize; ++r)
        for (int c = 1; c <= kGridSize; ++c) {
            // 101 - v > 10: v <= 90; a cell of 91 lies exactly 10 below and stays empty.
            const bool expect = surface(r, c) <= 90.0f;
            ASSERT_EQ(f.filled(r, c), expect ? -1 : 0) << r << "," << c;
            ASSERT_EQ(f.preview(r, c), expect ? 1 : 0);
        }
}

TEST(LiquidFill, BasinReachingTheRingKeepsItsAcceptedLevels) {
    // A cone over the whole grid: the level rises until it floods the ring (255) at
    // level 256; the levels below are kept.
    const Grid<Single> surface = cone(128, 128, 100, 254);
    const LiquidFillResult f = make_filled_image(surface, 100, false);
    for (int r = 1; r <= kGridSize; ++r)
        for (int c = 1; c <= kGridSize; ++c) {
            const bool expect = surface(r, c) < 156.0f && r > 2 && r < 255 && c > 2 && c < 255;
            ASSERT_EQ(f.filled(r, c), expect ? -1 : 0) << r << "," << c;
        }
    EXPECT_EQ(f.filled(128, 128 + 56), 0);  // value 156: exactly avg_depth below 256
    EXPECT_EQ(f.filled(128, 128 + 55), -1);
}

TEST(LiquidFill, SurfaceWithoutSeedsFillsNothingOrEverythingReversed) {
    Grid<Single> flat(kGridSize, kGridSize, 120.0f);
    const LiquidFillResult plain = make_filled_image(flat, 10, false);
    EXPECT_EQ(plain.seed_count, 0);
    EXPECT_EQ(filled_count(plain), 0);
    const LiquidFillResult reversed = make_filled_image(flat, 10, true);
    EXPECT_EQ(filled_count(reversed), kGridSize * kGridSize);
    EXPECT_EQ(tavrin::testing::count_set(reversed.preview), 0);
}

TEST(LiquidFill, TooManySeedsFillsNothingEvenReversed) {
    // An extreme at every (odd, odd) cell, far more than 9000 seeds: pits for the
    // plain fill, peaks (pits once reflected) for the reversed one.
    for (const bool reverse : {false, true}) {
        Grid<Single> dotted(kGridSize, kGridSize, 100.0f);
        for (int r = 1; r <= kGridSize; r += 2)
            for (int c = 1; c <= kGridSize; c += 2) dotted(r, c) = reverse ? 200.0f : 0.0f;
        const LiquidFillResult f = make_filled_image(dotted, 10, reverse);
        EXPECT_TRUE(f.too_many_seeds) << reverse;
        EXPECT_EQ(filled_count(f), 0) << reverse;
        EXPECT_EQ(tavrin::testing::count_set(f.preview), 0);
    }
}

TEST(LiquidFill, SeedSpillingIntoADeeperRegionAtLevelOneFillsNothing) {
    Grid<Single> g(kGridSize, kGridSize, 100.0f);
    for (int r = 99; r <= 101; ++r)
        for (int c = 99; c <= 101; ++c) g(r, c) = 50.5f;
    g(100, 100) = 50.0f;  // the only seed
    for (int r = 99; r <= 101; ++r)
        for (int c = 102; c <= 106; ++c) g(r, c) = 10.0f;  // flat pit: no seed of its own
    const LiquidFillResult f = make_filled_image(g, 1, false);
    EXPECT_EQ(f.seed_count, 1);
    EXPECT_EQ(filled_count(f), 0);
}

TEST(LiquidFill, BasinMustAverageMoreThanOneUnitDeep) {
    struct Case {
        const char* name;
        bool ring_of_99;
        int filled;
    };
    for (const Case& k : {Case{"one level, one unit deep", false, 0}, Case{"two levels", true, 9}}) {
        Grid<Single> g(kGridSize, kGridSize, 100.0f);
        if (k.ring_of_99) {
            for (int r = 99; r <= 101; ++r)
                for (int c = 99; c <= 101; ++c) g(r, c) = 99.0f;
            g(100, 100) = 98.0f;
        } else {
            g(100, 100) = 99.0f;
        }
        const LiquidFillResult f = make_filled_image(g, 1, false);
        EXPECT_EQ(filled_count(f), k.filled) << k.name;
    }
}

TEST(LiquidFill, ReverseFillTurnsRidgesIntoValleysAndInvertsTheResult) {
    Grid<Single> g = cone(128, 128, 0, 40);
    for (Single& v : g) v = 140.0f - v;  // a peak of 140 on a plain of 100
    const LiquidFillResult f = make_filled_image(g, 5, true);
    EXPECT_EQ(f.preview(128, 128), 1);  // the fill itself ran in the reflected pit
    EXPECT_EQ(f.filled(128, 128), 0);
    EXPECT_EQ(f.filled(20, 20), -1);
    for (size_t i = 0; i < f.filled.size(); ++i)
        ASSERT_EQ(f.filled.data()[i] == 0, f.preview.data()[i] == 1);
}
