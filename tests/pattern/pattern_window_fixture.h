/*
 * PatternWindowTest builds shared state with a striped extract in a temporary data folder, a fake
 * spot stage holding six fixed spots, and links whose real-time steps only append a word to calls.
 * Tests can therefore read both which comparison steps ran and in what order. The window is built
 * lazily by window(), so a test may first change the state, the links, the letters or the
 * real_time and combine flags that the links read.
 */
#pragma once
// The pattern window on a striped extract, with the fake spot stage and a recording
// view; tests that need the real stage put the program's in its place.
#include <gtest/gtest.h>
#include <QStringList>
#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include "fake_pattern_view.h"
#include "pattern_window_fakes.h"
#include "pattern/window_logic/pattern_window.h"
#include "shared/shared_state.h"

namespace tavrin::testing {

class PatternWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        state = std::make_unique<SharedState>();
        state->folders.data_folder = temp.path() + "/";
        state->border_width = 12;
        Settings& s = state->settings;
        s.pattern = "white_stripe";
        s.cell_type = "lateral";
        s.show_n_spots = 4;
        s.avg_depth_default = 10;
        s.dilate_proportion = 0.3f;
        s.library_name = "compnew/";
        for (int r = 1; r <= kGridSize; ++r)
            for (int c = 1; c <= kGridSize; ++c) {
                // The values follow sine and cosine waves and stay between 50 and 250.
                state->extract.values(r, c) = 50 + 100 * std::sin(r * 0.3) * std::cos(c * 0.2) + 100;
                state->extract.rgb[0](r, c) = r % 256;
                state->extract.rgb[1](r, c) = c % 256;
                state->extract.rgb[2](r, c) = 7;
            }
        stage = std::make_shared<FakeSpotStage>();
        stage->spots = {{9, 40, 40, 1, 0},   {8, 40, 150, 3, 0}, {7, 150, 40, 2, 0},
                        {6, 150, 150, 1.5, 0}, {5, 100, 100, 1, 0}, {4, 200, 200, 3, 0}};
        links.record = [this] { return &record; };
        // These numbers reach the extract caption as "3 of 7".
        links.extract_number = [] { return 3; };
        links.extract_total = [] { return 7; };
        // The lambdas read the flags when they are called, so a test can set real_time or combine
        // after SetUp.
        links.real_time = [this] { return real_time; };
        links.combine = [this] { return combine; };
        links.spot_stage = stage;
        links.key_points = {temp.path() + "/no-tools", temp.path()};
        RealTimeSteps& st = links.real_time_steps;
        // Each real-time step appends its name to calls, so the test compares the resulting list
        // with the expected order.
        st.begin_compare_run = [this] { calls << "begin"; };
        st.end_compare_run = [this] { calls << "end"; };
        st.compare_old_style = [this] { calls << "old"; };
        st.compare_new_style = [this] { calls << "new"; };
        st.compare_legcodes = [this] { calls << "legcode"; };
        st.compare_sift_keys = [this] { calls << "sift"; };
        st.ChangePtoV = [this] { calls << "PtoV"; };
        st.open_vcheck_item = [this](const QString& p, const QString& v) { calls << "item " + p + "=" + v; };
        st.vcheck = [this] { calls << "vcheck"; };
        // The toggle button starts as "Hide spots" so tests can see the window rewrite it to
        // "Hide".
        view.captions["cmdToggleSpots"] = "Hide spots";
    }

    // The window is built on first use and reused afterwards; a test that must rebuild it resets
    // win first.
    PatternWindow& window() {
        if (!win) win = std::make_unique<PatternWindow>(*state, workspace(), ui, view, links);
        return *win;
    }
    // Setting this letter makes show_extract open the spot tools instead of saving at once.
    void spot_letters() { state->algy_letters.compnew_spot = "S"; }
    int circles(const char* box) { return int(view.circles[box].size()); }

    QTemporaryDir temp;
    std::unique_ptr<SharedState> state;
    std::shared_ptr<FakeSpotStage> stage;
    FakeRecord record;
    PatternWindowLinks links;
    EventUiPort ui;
    FakePatternView view;
    std::unique_ptr<PatternWindow> win;
    bool real_time = false;
    bool combine = false;
    QStringList calls;
};

}  // namespace tavrin::testing
