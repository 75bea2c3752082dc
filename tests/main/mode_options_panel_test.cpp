/*
 * Tests the mode-options panel against fake controls and shared state. Each test sets ticks,
 * captions, visibility or aspect rows, calls one panel handler directly, and reads back what the
 * panel showed, hid, ticked and filled. The callback given to the panel is counted in opens, which
 * the multi-core tick triggers.
 */
#include <gtest/gtest.h>
#include "main/panel/mode_options_panel.h"
#include "support/fake_main_controls.h"

using namespace tavrin;
using tavrin::testing::FakeMainControls;

namespace {

// panel is declared last so it is built after the controls, state and counter it refers to.
struct PanelFixture : ::testing::Test {
    FakeMainControls c;
    SharedState state;
    int opens = 0;
    ModeOptionsPanel panel{c, state, [this] { ++opens; }};

    // Rewrites aspect_list from index 0 and sets aspect_count to the number of rows given; entries
    // past that count keep whatever they held.
    void set_aspects(std::initializer_list<std::pair<const char*, const char*>> rows) {
        state.aspect_count = 0;
        for (auto [name, type] : rows) {
            state.aspect_list[size_t(state.aspect_count)].aspect = name;
            state.aspect_list[size_t(state.aspect_count)].cell_type = type;
            ++state.aspect_count;
        }
    }
};

// Controls named in neither list must keep the visibility they had before the click.
struct OptionCase {
    RunMode mode;
    std::vector<const char*> shown;
    std::vector<const char*> hidden;
};

}  // namespace

// Each option is clicked twice, once with all six controls hidden and once with all shown, so a
// control the option should leave alone is caught if it changes either way.
TEST_F(PanelFixture, EachOptionShowsAndHidesItsControlsAndLeavesTheRest) {
    const std::vector<OptionCase> cases = {
        {RunMode::RealTimeIdent, {"chkCrop", "chkComb", "chkStan"}, {"txtNumPend"}},
        {RunMode::BatchExtract, {}, {"txtNumPend", "chkStan", "chkComb", "chkCrop"}},
        {RunMode::BatchCompare, {"txtNumPend", "chkMultiCore", "chkStan"}, {"chkComb", "chkCrop"}},
        {RunMode::VisualConfirm, {"chkCrop", "chkComb"}, {"chkStan", "txtNumPend"}},
        {RunMode::Test, {"chkPreviousTest", "chkStan", "chkComb"}, {}},
    };
    const std::vector<const char*> all = {"chkCrop", "chkComb", "chkStan", "txtNumPend", "chkMultiCore",
                                          "chkPreviousTest"};
    for (const OptionCase& k : cases) {
        for (bool start : {false, true}) {
            for (const char* n : all) c.set_visible(n, start);
            panel.option_clicked(k.mode);
            for (const char* n : all) {
                bool expected = start;
                if (std::find(k.shown.begin(), k.shown.end(), std::string_view(n)) != k.shown.end()) expected = true;
                // The hidden check runs after the shown check, so a name in both lists would be
                // expected hidden.
                if (std::find(k.hidden.begin(), k.hidden.end(), std::string_view(n)) != k.hidden.end()) expected = false;
                EXPECT_EQ(c.is_visible(n), expected) << mode_option_name(k.mode) << " " << n << " from " << start;
            }
        }
    }
}

// With combine unticked, the setup caption reads "next extract" and standardise is untouched.
// Ticking combine switches it to "stop checks", ticks and shows standardise, and shows txtPm and
// lblPm through standardise's handler.
TEST_F(PanelFixture, CombineTicksStandardiseAgainAndKeepsSetupCaptionInStep) {
    c.set_checked("chkStan", false);
    c.set_checked("chkComb", false);
    panel.chkComb_click();
    EXPECT_EQ(c.caption("cmdSetupChoice"), "next extract");
    EXPECT_FALSE(c.is_checked("chkStan"));
    EXPECT_FALSE(c.is_visible("txtPm"));

    c.set_checked("chkComb", true);
    panel.chkComb_click();
    EXPECT_EQ(c.caption("cmdSetupChoice"), "stop checks");
    EXPECT_TRUE(c.is_checked("chkStan"));
    EXPECT_TRUE(c.is_visible("chkStan"));
    EXPECT_TRUE(c.is_visible("txtPm"));
    EXPECT_TRUE(c.is_visible("lblPm"));
}

// With standardise already ticked, combine does not run standardise's handler, so txtPm stays
// hidden. Unticking standardise then leaves txtPm as it was.
TEST_F(PanelFixture, CombineDoesNotRunStandardiseHandlerWhenAlreadyTicked) {
    c.set_checked("chkStan", true);
    c.set_checked("chkComb", true);
    panel.chkComb_click();
    EXPECT_FALSE(c.is_visible("txtPm"));
    // Unticking standardise hides nothing.
    c.set_visible("txtPm", true);
    c.set_checked("chkStan", false);
    panel.chkStan_click();
    EXPECT_TRUE(c.is_visible("txtPm"));
}

// Ticked, unticked, ticked: opens counts all three clicks, yet cmbAspect holds the three aspects
// sorted once, so refilling does not append duplicates. Multi-core hides standardise, and a later
// untick hides neither combo box.
TEST_F(PanelFixture, MultiCoreFillsSortedAspectsOnceEachTimeItIsTicked) {
    set_aspects({{"Head", "dorsal"}, {"Flank", "lateral"}, {"LegCode", "none"}});
    c.set_visible("chkStan", true);
    for (bool tick : {true, false, true}) {
        c.set_checked("chkMultiCore", tick);
        panel.chkMultiCore_click();
    }
    EXPECT_EQ(opens, 3);
    EXPECT_EQ(c.items("cmbAspect"), (QStringList{"Flank", "Head", "LegCode"}));
    EXPECT_TRUE(c.is_visible("cmbAspect"));
    EXPECT_FALSE(c.is_visible("chkStan"));

    // Unticking changes nothing but the database reopen.
    c.set_visible("cmbSide", true);
    c.set_checked("chkMultiCore", false);
    panel.chkMultiCore_click();
    EXPECT_TRUE(c.is_visible("cmbAspect"));
    EXPECT_TRUE(c.is_visible("cmbSide"));
    EXPECT_EQ(c.items("cmbAspect").size(), 3);
}

// Only the cell type exactly "lateral" offers the L and R sides; "dorsal" and "Lateral" offer M.
// The first side offered is selected.
TEST_F(PanelFixture, AspectChoiceOffersSidesByCellType) {
    set_aspects({{"Head", "dorsal"}, {"Flank", "lateral"}, {"Back", "Lateral"}});
    c.set_checked("chkMultiCore", true);
    panel.chkMultiCore_click();
    const std::vector<std::pair<const char*, QStringList>> cases = {
        {"Flank", {"L", "R"}}, {"Head", {"M"}}, {"Back", {"M"}}};  // only "lateral" exactly has two sides
    for (const auto& [aspect, sides] : cases) {
        c.select_item("cmbAspect", int(c.items("cmbAspect").indexOf(aspect)));
        panel.cmbAspect_click();
        EXPECT_TRUE(c.is_visible("cmbSide"));
        EXPECT_EQ(c.items("cmbSide"), sides) << aspect;
        EXPECT_EQ(c.selected_item("cmbSide"), sides.front()) << aspect;
    }
}

// Worked bounds: "350" and a number too long for an integer are cut to "200", and "200" stays. "0"
// hides multi-core. Text that is not a plain number, such as "abc", "" and "12x", is left as
// typed, and "007" is not rewritten.
TEST_F(PanelFixture, BatchSizeIsBoundedAndZeroHidesMultiCore) {
    struct Case {
        const char* text;
        const char* after;
        bool multi_core_visible;
    };
    const std::vector<Case> cases = {
        {"350", "200", true}, {"200", "200", true}, {"0", "0", false},   {"007", "007", true},
        {"abc", "abc", true}, {"", "", true},       {"12x", "12x", true}, {"99999999999999999999", "200", true},
    };
    for (const Case& k : cases) {
        c.set_visible("chkMultiCore", true);
        c.set_caption("txtNumPend", k.text);
        panel.txtNumPend_change();
        EXPECT_EQ(c.caption("txtNumPend"), k.after) << k.text;
        EXPECT_EQ(c.is_visible("chkMultiCore"), k.multi_core_visible) << k.text;
    }
}

// Choosing batch compare shows multi-core even with a zero batch; only a change to txtNumPend
// hides it. Clicking any other option leaves it shown.
TEST_F(PanelFixture, BatchCompareShowsMultiCoreEvenWithZeroBatch) {
    c.set_caption("txtNumPend", "0");
    panel.option_clicked(RunMode::BatchCompare);
    EXPECT_TRUE(c.is_visible("chkMultiCore"));
    panel.txtNumPend_change();
    EXPECT_FALSE(c.is_visible("chkMultiCore"));
    // No other option hides it again.
    c.set_visible("chkMultiCore", true);
    for (RunMode m : {RunMode::RealTimeIdent, RunMode::BatchExtract, RunMode::VisualConfirm, RunMode::Test}) {
        panel.option_clicked(m);
    }
    EXPECT_TRUE(c.is_visible("chkMultiCore"));
}
