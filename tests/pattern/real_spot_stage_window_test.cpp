// The pattern window on the program's own spot stage: what the pictures show and what
// the spot tools keep must be what the stage found.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <cmath>
#include <memory>
#include "pattern_window_fixture.h"
#include "pattern/edge_distance.h"
#include "pattern/seed_triangles.h"
#include "pattern/spot_stage.h"
#include "pattern/window_logic/program_spot_stage.h"
#include "support/qt_test_app.h"

namespace tavrin {
namespace {

using testing::PatternWindowTest;

class RealSpotStageTest : public PatternWindowTest {
protected:
    void SetUp() override {
        PatternWindowTest::SetUp();
        tavrin::testing::qt_test_app();
        spot_letters();
        links.spot_stage = std::make_shared<ProgramSpotStage>();
        state->settings.show_n_spots = 20;
        for (int r = 1; r <= kGridSize; ++r)
            for (int c = 1; c <= kGridSize; ++c)
                state->extract.values(r, c) = 128 + 100 * std::sin(c * 0.25 + std::sin(r * 0.05));
    }
    int blue_cells(const Picture& p) {
        int n = 0;
        for (int y = 1; y <= p.height(); ++y)
            for (int x = 1; x <= p.width(); ++x) n += p.at(x, y) == kBlue;
        return n;
    }
};

TEST_F(RealSpotStageTest, TheStripePictureShowsTheThinnedSkeleton) {
    state->settings.pattern = "black_stripe";
    window().show_extract();
    ASSERT_EQ(view.caption("lblPic2"), "thinned stripes on wavelet decomp");

    // The stage once more on the same response: the blue cells are its skeleton.
    SpotTable scratch;
    const StripeStage again =
        stripes({state->response_map, state->response_mean, state->response_sd, state->distance_map,
                 state->extract.mask, state->border_width},
                state->settings, window().avg_depth(), scratch);
    const Picture& shown = view.pictures["picProcess"];
    int skeleton = 0, stripes = 0;
    for (int r = 1; r <= kGridSize; ++r)
        for (int c = 1; c <= kGridSize; ++c) {
            skeleton += again.skeleton(r, c) != 0;
            stripes += again.stripe_image(r, c) != 0;
            ASSERT_EQ(shown.at(c, r) == kBlue, again.skeleton(r, c) != 0) << r << "," << c;
        }
    EXPECT_EQ(blue_cells(shown), skeleton);
    EXPECT_LT(skeleton * 4, stripes);  // one cell wide, not the whole stripes
}

TEST_F(RealSpotStageTest, ANewDepthClearsTheSeedExclusionsOfTheOldSpots) {
    state->settings.pattern = "black_stripe";
    window().show_extract();
    ASSERT_GT(window().counted_spots(), 0);
    const Spot first = state->spot_table[1];
    window().picProcess_mouse_down(kRightButton, 0, first.col, first.row);
    ASSERT_EQ(state->spot_table[1].excluded, kSeedExcluded);

    window().hscAvgDepth_change(60);
    ASSERT_GT(state->spot_table.spot_count, 0);
    for (int k = 1; k <= SpotTable::kCapacity; ++k) EXPECT_EQ(state->spot_table[k].excluded, 0) << "row " << k;
}

TEST_F(RealSpotStageTest, DotsAndSeedsStayOnTheUnmaskedPartOfTheGrid) {
    // The extract fills 128 rows by 64 columns in the middle of the grid, as the
    // sample's do; the rest is masked.
    state->settings.pattern = "white_dots";
    state->settings.show_n_spots = 45;
    Extract& ex = state->extract;
    ex.has_mask = true;
    for (int r = 1; r <= kGridSize; ++r)
        for (int c = 1; c <= kGridSize; ++c) {
            const bool inside = r > 64 && r <= 192 && c > 96 && c <= 160;
            ex.mask(r, c) = inside ? 0 : -1;
            ex.values(r, c) = inside ? 128 + 90 * std::sin(r * 0.7) * std::sin(c * 0.7) : 0;
        }
    window().edge_distance_map();
    window().show_extract();
    window().cmdSeed_click();

    const SpotTable& t = state->spot_table;
    ASSERT_GT(t.spot_count, 0);
    for (int k = 1; k <= t.spot_count; ++k) {
        const int r = int(std::lround(t[k].row)), c = int(std::lround(t[k].col));
        EXPECT_EQ(state->extract.mask(r, c), 0) << "spot " << k << " at " << r << "," << c;
        EXPECT_GT(state->distance_map(r, c), Single(state->border_width)) << "spot " << k << " at " << r << "," << c;
    }
    for (int s = 0; s < state->seed_sets.seed_set_count; ++s)
        for (Integer k : state->seed_sets.sets[size_t(s)])
            EXPECT_EQ(state->extract.mask(int(std::lround(t[k].row)), int(std::lround(t[k].col))), 0);
}

TEST_F(RealSpotStageTest, ClicksBesideTheGridAddNoSpot) {
    state->settings.pattern = "black_stripe";
    window().show_extract();
    const int count = state->spot_table.spot_count;
    // The picture box is 260 pixels wide: columns and rows 0 and 256.5 to 259 lie beside the grid.
    for (auto [x, y] : {std::pair{0.0, 100.0}, {100.0, 0.4}, {257.0, 100.0}, {100.0, 259.0}, {256.5, 30.0}}) {
        window().picExtract_mouse_down(kLeftButton, 0, x, y);
        EXPECT_EQ(state->spot_table.spot_count, count) << x << "," << y;
    }
    EXPECT_EQ(ui.beeps.size(), 5u);
    window().picExtract_mouse_down(kLeftButton, 0, 255.4, 1.0);  // the last cells a saved spot can hold
    EXPECT_EQ(state->spot_table.spot_count, count + 1);
}

TEST_F(RealSpotStageTest, ALetterOfBlanksSwitchesItsAlgorithmOffEverywhere) {
    state->algy_letters.compnew_spot = " ";
    state->algy_letters.pairscan = "  ";
    real_time = true;
    window().show_extract();
    // No spot tools, no compnew file, no fingerprint, and no comparison for them.
    EXPECT_FALSE(window().spot_tools_open());
    EXPECT_EQ(record.stored, std::vector<QString>{"P"});
    EXPECT_FALSE(QFile::exists(temp.path() + "/compnew/FROG_0001HD"));
    EXPECT_FALSE(calls.contains("new"));
    EXPECT_FALSE(calls.contains("old"));
    EXPECT_TRUE(calls.contains("PtoV"));
}

}  // namespace
}  // namespace tavrin
