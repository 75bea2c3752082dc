/*
 * Checks how test ranks become a picture. rank_chart_from turns (rank, percent) rows into ten
 * cumulative bars. chart_percent_text formats a bar's value, rank_bar_top maps a percent to a
 * pixel row, and rank_chart_drawing lays the chart out as a list of ChartShape values. The drawing
 * checks look at coordinates and the order of shapes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include "main/test_run/rank_chart_drawing.h"

namespace tavrin {
namespace {

using Bars = std::array<Single, RankChart::kBars>;

TEST(RankChartTest, AddsRowsOnlyAtTheirOwnRankInOrder) {
    struct Case {
        const char* what;
        std::vector<RankPercent> rows;
        Bars bars;
    };
    // Rows are added to a running total that is written at each row's own rank and carried to the
    // bars after it. For example, ranks 1, 3 and 5 with 40, 30 and 20 give 40, 40, 70, 70, 90 and
    // then 90. Ranks above 10 are dropped, a repeated rank stops all further adding, totals are
    // not capped at 100, and no rows give all zeros.
    const Case cases[] = {
        {"ranks 1, 3, 5", {{1, 40}, {3, 30}, {5, 20}}, {40, 40, 70, 70, 90, 90, 90, 90, 90, 90}},
        {"first row not rank 1", {{2, 60}, {4, 40}}, {0, 60, 60, 100, 100, 100, 100, 100, 100, 100}},
        {"rank above 10", {{1, 50}, {10, 20}, {11, 30}}, {50, 50, 50, 50, 50, 50, 50, 50, 50, 70}},
        {"rank repeated stops the adding", {{1, 10}, {2, 20}, {2, 30}, {3, 40}}, {10, 30, 30, 30, 30, 30, 30, 30, 30, 30}},
        {"above 100", {{1, 80}, {2, 70}}, {80, 150, 150, 150, 150, 150, 150, 150, 150, 150}},
        {"no rows", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(rank_chart_from(c.rows).cumulative, c.bars) << c.what;
}

TEST(RankChartTest, PercentTextHasTwoDigitsAndOneDecimal) {
    // Below 10 a leading zero pads to two digits, and one decimal is kept. 12.25 shows as 12.3,
    // and 99.96 carries over to "100.0".
    const std::pair<Single, const char*> cases[] = {{0, "00.0"},        {5, "05.0"},      {62.5f, "62.5"},
                                                    {100, "100.0"},     {33.333332f, "33.3"}, {12.25f, "12.3"},
                                                    {99.96f, "100.0"}, {0.04f, "00.0"},  {150, "150.0"}};
    for (const auto& [v, text] : cases) EXPECT_EQ(chart_percent_text(v), QString::fromLatin1(text)) << v;
}

// Keeps only the shapes of one kind, in drawing order.
std::vector<ChartShape> of_kind(const std::vector<ChartShape>& shapes, ChartShape::Kind kind) {
    std::vector<ChartShape> out;
    std::copy_if(shapes.begin(), shapes.end(), std::back_inserter(out), [&](const ChartShape& s) { return s.kind == kind; });
    return out;
}

TEST(RankChartDrawingTest, BarsStandOnTheAxisAtFourPixelsPerPercent) {
    RankChart chart;
    // Tops lie at 600 minus 4 px per percent, so 25 gives 500, 100 gives 200 and 125 gives 100,
    // above the frame at 200. Each bar is 60 px wide from x 200, so bar 10 spans 740 to 800.
    chart.cumulative = {25, 50, 50, 100, 100, 100, 100, 100, 100, 125};
    const auto shapes = rank_chart_drawing(chart);
    const auto bars = of_kind(shapes, ChartShape::Kind::FilledBox);
    ASSERT_EQ(bars.size(), 10u);
    EXPECT_EQ(bars[0].a, (ChartPoint{200, 500}));
    EXPECT_EQ(bars[0].b, (ChartPoint{260, 600}));
    EXPECT_EQ(bars[1].a, (ChartPoint{260, 400}));
    EXPECT_EQ(bars[3].a, (ChartPoint{380, 200}));
    EXPECT_EQ(bars[9].a, (ChartPoint{740, 100}));  // above the frame
    EXPECT_EQ(bars[9].b, (ChartPoint{800, 600}));
    EXPECT_EQ((std::array<int, 3>{bars[0].red, bars[0].green, bars[0].blue}), (std::array<int, 3>{128, 255, 255}));

    const auto outlines = of_kind(shapes, ChartShape::Kind::Outline);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0].a, (ChartPoint{200, 600}));
    EXPECT_EQ(outlines[0].b, (ChartPoint{800, 200}));
    // Nine ticks under the bars' left edges, nine on the y axis, four of the frame.
    EXPECT_EQ(of_kind(shapes, ChartShape::Kind::Line).size(), 22u);
    // The frame is drawn over the bars.
    const auto first_outline = std::find_if(shapes.begin(), shapes.end(),
                                            [](const ChartShape& s) { return s.kind == ChartShape::Kind::Outline; });
    // No filled bar comes after the first outline, so the frame stays visible over bars that reach
    // above it.
    EXPECT_TRUE(std::none_of(first_outline, shapes.end(),
                             [](const ChartShape& s) { return s.kind == ChartShape::Kind::FilledBox; }));
}

TEST(RankChartDrawingTest, NumbersAndTitleArePrintedWhereTheChartHasThem) {
    RankChart chart;
    // Bar values sit 20 px into each bar at y 575, and rank numbers sit 30 px in at y 615. Y-axis
    // labels sit at x 162, 6 px above their level, so 10 % at y 560 prints at 554. The 31 texts
    // are 10 values, 10 ranks, 10 axis labels and the title.
    chart.cumulative = {5, 62.5f, 62.5f, 62.5f, 62.5f, 62.5f, 62.5f, 62.5f, 62.5f, 100};
    const auto texts = of_kind(rank_chart_drawing(chart), ChartShape::Kind::Text);
    auto at = [&](int x, int y) {
        for (const ChartShape& s : texts)
            if (s.a == ChartPoint{x, y}) return s.text;
        return QStringLiteral("<none>");
    };
    EXPECT_EQ(at(220, 575), "05.0");
    EXPECT_EQ(at(280, 575), "62.5");
    EXPECT_EQ(at(760, 575), "100.0");
    EXPECT_EQ(at(230, 615), "1");
    EXPECT_EQ(at(770, 615), "10");
    EXPECT_EQ(at(162, 554), "10");
    EXPECT_EQ(at(162, 194), "100");
    EXPECT_EQ(at(260, 180), "Percentage of matching extracts found at or above each rank position");
    EXPECT_EQ(texts.size(), 31u);
}

TEST(RankChartDrawingTest, BarTopsRoundToThePixel) {
    EXPECT_EQ(rank_bar_top(0), 600);
    EXPECT_EQ(rank_bar_top(100), 200);
    // 600 - 4 × 33.333332 = 466.67, which rounds to 467.
    EXPECT_EQ(rank_bar_top(33.333332f), 467);
    EXPECT_EQ(rank_bar_top(0.125f), 600);  // 599.5 to the even pixel
    // Tops too high for an int are clamped to half of int's minimum rather than overflowing.
    EXPECT_EQ(rank_bar_top(1e30f), std::numeric_limits<int>::min() / 2);
}

}  // namespace
}  // namespace tavrin
