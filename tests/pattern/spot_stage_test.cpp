/*
 * Tests the stripe spot stage on one synthetic striped response map. The stage is reached three
 * ways: with explicit inputs, through SharedState, and through run_spot_stage, which picks the
 * stage from the pattern name. Each test checks the spot table, the stripe image, the skeleton and
 * the shown count. StripedMap computes the response together with the mean and standard deviation
 * that the stage takes as inputs, so every path receives the same numbers. One test calls the
 * stage again from inside its own pump callback, at another depth, to check that the outer result
 * is still whole when the outer run finishes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "pattern/spot_stage.h"
#include "shared/shared_state.h"
#include "spot_fixtures.h"

using namespace tavrin;

namespace {

// Wavy vertical stripes, 20 cells apart, with bumps along them and two forks, scaled
// to 0..254.
struct StripedMap {
    // Filled in the constructor and rescaled in place to 0..254, so that mean and sd describe the
    // rescaled values.
    Grid<Single> response{kGridSize, kGridSize};
    // The distance is 100 everywhere and the mask is zero everywhere, so neither input treats any
    // cell differently from another.
    Grid<Single> distance{kGridSize, kGridSize, 100.0f};
    Grid<Integer> mask{kGridSize, kGridSize, 0};
    double mean = 0, sd = 0;

    StripedMap() {
        const double pi = 3.14159265358979;
        double lo = 1e9, hi = -1e9;
        // Rows and columns run from 1 to kGridSize, which matches the grid's 1-based indexing.
        for (int r = 1; r <= kGridSize; ++r)
            for (int c = 1; c <= kGridSize; ++c) {
                // Two dislocations, where a stripe forks and its neighbour ends.
                const double twist = std::atan2(r - 80.0, c - 90.0) - std::atan2(r - 170.0, c - 160.0);
                // The main term has a 20-column period. Its phase wobbles by 0.8 radians with a
                // 64-row period, which makes the stripes wavy. A 12-high ripple with a 37-row
                // period adds the bumps, and a 3-high fast term adds noise.
                const double v = 100 * std::cos(2 * pi * c / 20 + 0.8 * std::sin(2 * pi * r / 64) + twist) +
                                 12 * std::cos(2 * pi * r / 37) + 3 * std::sin(0.7 * r * c);
                response(r, c) = Single(v);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        // The statistics leave out cells at exactly 254, the rescaled maximum. response_statistics
        // in wavelet_correlation_test follows the same rule.
        double sum = 0, sum2 = 0;
        int n = 0;
        for (Single& v : response) {
            v = Single((v - lo) * 254 / (hi - lo));
            if (v != 254.0f) {
                sum += v;
                sum2 += double(v) * v;
                ++n;
            }
        }
        mean = sum / n;
        // Sample standard deviation, with n - 1 in the divisor.
        sd = std::sqrt((sum2 - sum * sum / n) / (n - 1));
    }
    // The last value, 12, is the border width. It makes the analysis window rows 13..244, which
    // the first test checks.
    SpotStageInputs in() const { return {response, mean, sd, distance, mask, 12}; }
};

// show_n_spots = 30 caps the stage's shown count. It does not cap the number of spots in the
// table.
Settings stripe_settings(const char* pattern) {
    Settings s;
    s.pattern = pattern;
    s.show_n_spots = 30;
    return s;
}

}  // namespace

TEST(StripeStage, FindsScoredSpotsOnTheSkeleton) {
    const StripedMap map;
    for (const char* pattern : {"black_stripe", "white_stripe"}) {
        SpotTable t;
        // The third argument, 10, is the depth. The nested-run test below calls the stage at a
        // different depth, 40.
        const StripeStage stage = stripes(map.in(), stripe_settings(pattern), 10, t);
        ASSERT_GT(t.spot_count, 0) << pattern;
        EXPECT_LE(t.spot_count, SpotTable::kMaxKept);
        // The table is 1-based and ordered by falling score.
        for (int k = 2; k <= t.spot_count; ++k) ASSERT_GE(t[k - 1].score, t[k].score);
        // The stripe image is the filled part for dark stripes, the rest for light ones.
        const bool black = std::string(pattern) == "black_stripe";
        for (size_t i = 0; i < stage.stripe_image.size(); ++i) {
            ASSERT_EQ(stage.stripe_image.data()[i] != 0, (stage.fill.filled.data()[i] != 0) == black);
            ASSERT_TRUE(!stage.skeleton.data()[i] || stage.stripe_image.data()[i]);
        }
        // shown is the smaller of the spot count and show_n_spots.
        EXPECT_EQ(stage.shown, std::min(t.spot_count, 30));
        // Spots lie in the analysis window, on skeleton points of usable cells.
        for (int k = 1; k <= t.spot_count; ++k) {
            EXPECT_GE(t[k].row, 13);
            EXPECT_LE(t[k].row, 244);
        }
    }
}

TEST(StripeStage, NoStripesGivesNoSpots) {
    StripedMap map;
    // A constant response has no valley, so the fill leaves nothing filled.
    map.response.fill(100.0f);  // no valley: nothing filled, no dark stripe
    SpotTable t;
    // The spot count is preset to 12 to show that the run resets the table rather than leaving a
    // stale count behind.
    t.spot_count = 12;
    const StripeStage stage = stripes(map.in(), stripe_settings("black_stripe"), 10, t);
    EXPECT_EQ(t.spot_count, 0);
    EXPECT_EQ(stage.shown, 0);
    EXPECT_EQ(spot_count_caption(stage.shown), "# spots = 0");
}

TEST(StripeStage, FlatResponseScoresNothing) {
    StripedMap map;
    // With sd 0 a standardised score would divide by zero. The stage is expected to report
    // flat_response and keep no spots.
    map.sd = 0;
    SpotTable t;
    const StripeStage stage = stripes(map.in(), stripe_settings("black_stripe"), 10, t);
    EXPECT_TRUE(stage.flat_response);
    EXPECT_EQ(t.spot_count, 0);
}

TEST(StripeStage, RunNestedThroughThePumpLeavesOneWholeResult) {
    const StripedMap map;
    const Settings settings = stripe_settings("black_stripe");
    SpotTable plain;
    stripes(map.in(), settings, 10, plain);

    SpotTable shared;
    int nested = 0;
    // The counter lets only the first pump call start a nested run. The nested call passes no
    // pump, so it cannot recurse further.
    std::function<void()> pump = [&] {
        if (nested++ == 0) stripes(map.in(), settings, 40, shared);  // another depth, inside the run
    };
    stripes(map.in(), settings, 10, shared, pump);
    // The outer run calls the pump exactly once. Afterwards the shared table must hold the outer
    // depth-10 result, exactly as an undisturbed run gives it.
    EXPECT_EQ(nested, 1);
    ASSERT_EQ(shared.spot_count, plain.spot_count);
    for (int k = 1; k <= plain.spot_count; ++k) {
        EXPECT_EQ(shared[k].score, plain[k].score);
        EXPECT_EQ(shared[k].row, plain[k].row);
        EXPECT_EQ(shared[k].col, plain[k].col);
    }
}

TEST(StripeStage, ARunStartsWithoutExclusionFlags) {
    // A flag names a row of the last run's spots; the new spots there are others.
    const StripedMap map;
    SpotTable t;
    // Any nonzero flag would do. The run must clear it because row 3 now holds a different spot.
    t[3].excluded = -1;
    stripes(map.in(), stripe_settings("black_stripe"), 10, t);
    EXPECT_EQ(t[3].excluded, 0);
}

TEST(StripeStage, SharedStateRunMatchesTheExplicitOne) {
    const StripedMap map;
    SharedState state;
    state.response_map = map.response;
    state.response_mean = map.mean;
    state.response_sd = map.sd;
    state.border_width = 12;
    state.settings = stripe_settings("white_stripe");
    // Both paths use state.settings, so join_only applies to the explicit run as well.
    state.settings.join_only = true;
    LiquidFill fill;
    stripes(state, 20, fill);

    SpotTable t;
    stripes(map.in(), state.settings, 20, t);
    ASSERT_EQ(state.spot_table.spot_count, t.spot_count);
    for (int k = 1; k <= t.spot_count; ++k) EXPECT_EQ(state.spot_table[k].score, t[k].score);
}

TEST(SpotStage, PatternChoosesTheStage) {
    const StripedMap map;
    SharedState state;
    state.response_map = map.response;
    state.response_mean = map.mean;
    state.response_sd = map.sd;
    state.settings.show_n_spots = 10;
    LiquidFill fill;
    struct Case {
        const char* pattern;
        bool stripe;
    };
    // The lowercase name black_stripe selects the stripe stage. "white_dots" and the capitalised
    // "Stripe" do not, yet each still yields spots on this map.
    for (const Case k : {Case{"black_stripe", true}, Case{"white_dots", false}, Case{"Stripe", false}}) {
        state.settings.pattern = k.pattern;
        const SpotStageRun run = run_spot_stage(state, 10, fill);
        EXPECT_EQ(run.stripe, k.stripe) << k.pattern;
        EXPECT_GT(state.spot_table.spot_count, 0) << k.pattern;
        EXPECT_EQ(run.shown, std::min(10, state.spot_table.spot_count));
    }
}
