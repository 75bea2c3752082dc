/*
 * Tests the steps that prepare and analyse an extract. The extract is turned a quarter clockwise
 * unless the cell type is lateral, and its working values are stretched to 0..254. The tests also
 * check when the spot tools open and run the filter bank over the prepared extract. The analysis
 * tests share one PatternWorkspace through a function-local static, so a filter bank built in one
 * test stays for the next; tests whose pattern uses filters rebuild it first. Every analysis test
 * calls prepare_working_extract on the same state before analyse_working_extract.
 */
#include "pattern/extract_processing.h"

#include <gtest/gtest.h>
#include <cmath>
#include "pattern/extract_rescale.h"
#include "pattern/working_orientation.h"
#include "shared/shared_state.h"
#include "tests/support/scripted_ui_port.h"

namespace tavrin {
namespace {

// Each cell holds a value naming its place.
template <class T>
Grid<T> numbered() {
    // Values run 0..249 from (7i + 13j) mod 250, so most cells differ from their neighbours and
    // the tests can tell where a cell moved.
    Grid<T> g(kGridSize, kGridSize);
    for (int i = 1; i <= kGridSize; ++i)
        for (int j = 1; j <= kGridSize; ++j) g(i, j) = T(((i * 7 + j * 13) % 250));
    return g;
}

TEST(WorkingOrientation, QuarterTurnClockwise) {
    const Grid<int> g = numbered<int>();
    const Grid<int> t = turned_quarter_clockwise(g);
    for (int k = 1; k <= kGridSize; ++k) {
        ASSERT_EQ(t(k, kGridSize), g(1, k));         // first row -> last column
        ASSERT_EQ(t(1, k), g(kGridSize + 1 - k, 1));  // first column -> first row
    }
    // Every cell follows t(r, c) = g(kGridSize + 1 - c, r); on the 256-cell grid this implies,
    // (10, 20) is taken from (237, 10).
    EXPECT_EQ(t(10, 20), g(237, 10));
    // The match is case-sensitive: only the exact lowercase word counts.
    EXPECT_TRUE(is_lateral("lateral"));
    EXPECT_FALSE(is_lateral("Lateral"));
    EXPECT_FALSE(is_lateral("dorsal"));
}

TEST(PrepareWorkingExtract, TurnsEverythingButLateralAndStretchesTo0_254) {
    for (const char* type : {"lateral", "dorsal"}) {
        SharedState state;
        state.settings.cell_type = type;
        state.extract.values = numbered<double>();
        // Lifting the values to 40..164.5 gives the stretch both an offset and a span of 124.5, so
        // the later check covers shift and scale together.
        for (double& v : state.extract.values) v = 40 + v / 2;  // 40..164.5
        state.extract.rgb[1] = numbered<Integer>();
        // Marking one cell in the mask and distance map shows where it lands after the turn.
        state.extract.mask(1, 5) = -1;
        state.distance_map(1, 5) = 0.0f;
        const Grid<double> values = state.extract.values;

        const auto colour = prepare_working_extract(state);
        const bool turn = std::string(type) != "lateral";
        // Under t(r, c) = g(257 - c, r), extract cell (1, 5) lands at (5, 256) when turned; a
        // lateral cell stays at (1, 5).
        const int wi = turn ? 5 : 1, wj = turn ? 256 : 5;  // where extract cell (1, 5) lands
        EXPECT_EQ(state.extract.mask(wi, wj), -1) << type;
        EXPECT_EQ(state.distance_map(wi, wj), 0.0f) << type;
        EXPECT_EQ(colour[1](wi, wj), state.extract.rgb[1](1, 5)) << type;
        // Cell (1, 5) has v = (7 + 65) mod 250 = 72, lifted to 76, so its stretched value is (76 -
        // 40) / 124.5 * 254, about 73.4.
        EXPECT_NEAR(state.fft_input(wi, wj), (values(1, 5) - 40) / 124.5 * 254, 1e-9) << type;
        EXPECT_EQ(state.extract.values, values) << type;  // the extract itself is untouched
        // After the stretch the lowest value must be exactly 0 and the highest exactly 254.
        const auto [lo, hi] = std::minmax_element(state.fft_input.begin(), state.fft_input.end());
        EXPECT_EQ(*lo, 0.0);
        EXPECT_EQ(*hi, 254.0);
    }
}

// A grid with no spread has a zero range, and the result must still be all zeros.
TEST(Rescale0_254, FlatGridBecomesZero) {
    Grid<double> flat(kGridSize, kGridSize, 77.0);
    rescale_to_0_254(flat);
    for (double v : flat) ASSERT_EQ(v, 0.0);
}

TEST(SpotToolsDecision, NeedsACompnewLetterAndSpotsToShow) {
    struct Case {
        const char* spot;
        const char* corr;
        Integer show;
        bool want;
    };
    // Either letter alone is enough. A show count of zero or below keeps the tools closed, and so
    // do two empty letters.
    const Case cases[] = {{"a", "", 30, true}, {"", "b", 1, true}, {"a", "b", 0, false}, {"", "", 30, false},
                          {"a", "", -1, false}};
    for (const Case& c : cases) {
        AlgyLetters letters;
        letters.compnew_spot = c.spot;
        letters.compnew_corr = c.corr;
        EXPECT_EQ(opens_spot_tools(letters, c.show), c.want) << c.spot << "|" << c.corr << "|" << c.show;
    }
}

class AnalyseExtract : public ::testing::Test {
protected:
    // Built once and kept across tests, so a filter bank from an earlier test is still present
    // unless a test rebuilds it.
    static PatternWorkspace& ws() {
        static PatternWorkspace w;
        return w;
    }
    SharedState state;
    testing::ScriptedUiPort ui;

    void SetUp() override {
        state.border_width = 12;
        state.settings.cell_type = "lateral";
        // Diagonal stripes of period 16 along i + 2j, swinging 60 either side of 120. The added
        // 0.1·i ramp keeps any two stripes from being identical. A lateral type keeps the extract
        // unturned.
        for (int i = 1; i <= kGridSize; ++i)
            for (int j = 1; j <= kGridSize; ++j)
                state.extract.values(i, j) = 120 + 60 * std::sin(6.2831853 * (i + 2 * j) / 16.0) + 0.1 * i;
    }
};

TEST_F(AnalyseExtract, StripePatternGivesAResponseMapWithFiniteStatistics) {
    state.settings.pattern = "black_stripe";
    state.settings.from_r = 8;
    state.settings.to_r = 16;
    state.settings.step_r = 4;
    state.settings.from_theta_deg = 0;
    state.settings.to_theta_deg = 135;
    state.settings.step_theta_deg = 45;
    state.settings.sigmax_ratio = 0.6;
    state.settings.sigmay = 4;
    rebuild_filter_bank(ws(), state.settings);
    // Radii 8, 12 and 16 and angles 0, 45, 90 and 135 degrees give 3 × 4 = 12 filters.
    ASSERT_EQ(ws().bank.size(), 12);

    prepare_working_extract(state);
    const ExtractAnalysis a = analyse_working_extract(state, ws(), &ui);
    ASSERT_TRUE(a.correlation.has_value());
    EXPECT_EQ(a.correlation->slots_walked, 12);
    const auto [lo, hi] = std::minmax_element(state.response_map.begin(), state.response_map.end());
    EXPECT_EQ(*lo, 0.0f);
    EXPECT_EQ(*hi, 254.0f);
    EXPECT_TRUE(std::isfinite(state.response_mean) && state.response_sd > 0);
    EXPECT_EQ(ui.pumps, 2);  // after the transform and after the correlation
}

TEST_F(AnalyseExtract, PatternNoneClearsTheResponseOfTheExtractBefore) {
    state.settings.pattern = "none";
    // Stale values from a previous extract, which pattern none must clear.
    state.response_map.fill(200.0f);
    state.response_mean = 5;
    state.response_sd = 3;
    prepare_working_extract(state);
    const ExtractAnalysis a = analyse_working_extract(state, ws(), &ui);
    EXPECT_FALSE(a.correlation.has_value());
    for (float v : state.response_map) ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(state.response_mean, 0.0);
    EXPECT_EQ(state.response_sd, 0.0);
}

TEST_F(AnalyseExtract, FlatExtractGivesFiniteResults) {
    state.settings.pattern = "white_dots";
    state.settings.from_r = 3;
    state.settings.to_r = 9;
    state.settings.step_r = 3;
    state.settings.sum_correl = true;
    rebuild_filter_bank(ws(), state.settings);
    // A flat extract has no range, so its stretched input is all zero; the results must still stay
    // finite and within 0..254.
    state.extract.values.fill(90.0);
    prepare_working_extract(state);
    analyse_working_extract(state, ws(), &ui);
    for (double v : state.fft_input) ASSERT_TRUE(std::isfinite(v));
    for (float v : state.response_map) ASSERT_TRUE(std::isfinite(v) && v >= 0 && v <= 254);
    EXPECT_TRUE(std::isfinite(state.response_mean));
    EXPECT_TRUE(std::isfinite(state.response_sd));
}

}  // namespace
}  // namespace tavrin
