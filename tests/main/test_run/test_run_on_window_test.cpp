/*
 * Drives the test-run button handler on a bare widget tree that holds only the named controls it
 * touches. It then checks where the progress controls end up, what the start button and caption
 * show, and how many chart widgets the window carries. SetUp builds the widgets, and each test
 * calls press one or more times against the harness's database, state and queries.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include "support/qt_test_app.h"
#include "main/window/test_run_on_window.h"
#include "test_run_harness.h"

namespace tavrin {
namespace {

// Creates a W owned by `window` through its Qt parent, so each control is deleted with the
// fixture's window and needs no delete of its own.
template <class W>
W* add(QWidget& window, const char* name, QRect geometry) {
    auto* w = new W(&window);
    w->setObjectName(name);
    w->setGeometry(geometry);
    return w;
}

struct OnWindowTest : ::testing::Test {
    // Declared before `window` so the application exists before any widget is built, since members
    // are constructed in declaration order.
    QApplication& qt = testing::qt_test_app();
    testing::TestRunHarness h;
    QWidget window;
    QPushButton* start;
    QLabel* progress_caption;
    QWidget* progress_bar;
    QWidget* progress_fill;
    QCheckBox* previous;
    QCheckBox* combine;

    void SetUp() override {
        window.resize(1000, 750);
        start = add<QPushButton>(window, "cmdStart", {24, 344, 89, 24});
        progress_caption = add<QLabel>(window, "lblProgress", {512, 336, 417, 17});
        progress_bar = add<QWidget>(window, "ProgressBar1", {512, 352, 433, 17});
        // The fill is a child of the bar, so its geometry and width are in bar coordinates.
        progress_fill = add<QWidget>(*progress_bar, "ProgressBar2", {0, 0, 100, 17});
        previous = add<QCheckBox>(window, "chkPreviousTest", {64, 208, 89, 24});
        combine = add<QCheckBox>(window, "chkComb", {96, 306, 65, 17});
        progress_caption->hide();
        progress_bar->hide();
        window.show();
        // Clears the five letters the harness constructor sets, so the run starts with an empty
        // letter list.
        h.state.algy_letters = {};
    }
    void press() { run_test_ranking_on_window(window, h.state, h.ui, h.fx.db(), h.queries, {}); }
};

TEST_F(OnWindowTest, FullRunMovesTheProgressClearOfTheChartAndHidesStart) {
    press();
    // Both progress controls drop by the same 320 pixels: the bar from 352 to 672 and the caption
    // from 336 to 656.
    EXPECT_EQ(progress_bar->pos(), QPoint(512, 672));
    EXPECT_EQ(progress_caption->pos(), QPoint(512, 656));
    EXPECT_TRUE(start->isHidden());
    EXPECT_FALSE(progress_caption->isHidden());
    EXPECT_FALSE(progress_bar->isHidden());
    // The run is over: not "calculating test ranks" under the chart, and the bar full.
    EXPECT_EQ(progress_caption->text(), "test ranks calculated");
    EXPECT_EQ(progress_fill->width(), 429);  // 99 % of 433
    auto charts = window.findChildren<RankChartWidget*>();
    ASSERT_EQ(charts.size(), 1);
    EXPECT_EQ(charts[0]->shapes().size(), rank_chart_drawing(RankChart{}).size());
}

TEST_F(OnWindowTest, LastTestResultLeavesTheControlsAndRedrawsOnTheSameLayer) {
    previous->setChecked(true);
    h.fx.exec("INSERT INTO countranks (rank, n) VALUES (1, 1)");
    press();
    // The second press must reuse the chart widget of the first: only one RankChartWidget is found
    // after two runs, and it is drawn from the single stored count row at rank 1, checked as the
    // pair {1, 100}.
    press();
    EXPECT_EQ(progress_bar->pos(), QPoint(512, 352));
    EXPECT_FALSE(start->isHidden());
    EXPECT_TRUE(h.ui.boxes.empty());
    auto charts = window.findChildren<RankChartWidget*>();
    ASSERT_EQ(charts.size(), 1);
    EXPECT_EQ(charts[0]->shapes(), rank_chart_drawing(rank_chart_from({{1, 100}})));
}

TEST_F(OnWindowTest, CheckBoxesAreReadWhenTheRunStarts) {
    // An unchecked box reads as false before any change is made.
    EXPECT_EQ(test_run_options_from(window).combine, false);
    combine->setChecked(true);
    previous->setChecked(true);
    const TestRunOptions o = test_run_options_from(window);
    EXPECT_TRUE(o.combine);
    EXPECT_TRUE(o.last_test_result);
}

}  // namespace
}  // namespace tavrin
