#pragma once
// The rank chart as a list of shapes in main-window pixels (y grows downwards), in
// the order they are drawn, so that any painter can draw it: bars of 60 pixels that
// touch one another from x 200, 4 pixels per percent up from y 600, ticks, the frame,
// the axis numbers and the title. A bar above 100 % reaches above the frame.
#include <QString>
#include <vector>
#include "rank_chart.h"

namespace tavrin {

struct ChartPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ChartPoint&) const = default;
};

struct ChartShape {
    enum class Kind {
        FilledBox,  // both corners inside the box
        Line,       // from a to b, both ends drawn
        Outline,    // rectangle outline with corners a and b
        Text,       // `text` with its top-left corner at a, in the window's font
    };
    Kind kind = Kind::Line;
    ChartPoint a;
    ChartPoint b;
    QString text;
    // Colour as red, green, blue.
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const ChartShape&) const = default;
};

struct RankChartGeometry {
    static constexpr int kLeft = 200;
    static constexpr int kRight = 800;
    static constexpr int kBottom = 600;  // 0 %
    static constexpr int kTop = 200;     // 100 %
    static constexpr int kBarWidth = 60;
    static constexpr int kPixelsPerTenPercent = 40;
    // The bar colour &HFFFF80.
    static constexpr int kBarRed = 128, kBarGreen = 255, kBarBlue = 255;
};

inline constexpr const char* kRankChartTitle = "Percentage of matching extracts found at or above each rank position";

// The y of a bar's top for a cumulative percentage (rounded to the nearest pixel).
int rank_bar_top(Single cumulative_percent);

std::vector<ChartShape> rank_chart_drawing(const RankChart& chart);

}  // namespace tavrin
