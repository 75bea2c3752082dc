/*
 * Turns a RankChart into its ordered ChartShape list: each bar with its ticks and percentage, then
 * the frame ticks and outline, the rank numbers, the percent scale and the title. Later shapes are
 * drawn over earlier ones, so the outline lies on the bars.
 */
#include "rank_chart_drawing.h"
#include <cmath>
#include <limits>

namespace tavrin {

namespace {

using G = RankChartGeometry;
using Kind = ChartShape::Kind;

ChartShape black_line(int x1, int y1, int x2, int y2) { return {Kind::Line, {x1, y1}, {x2, y2}, {}, 0, 0, 0}; }
ChartShape text_at(int x, int y, const QString& text) { return {Kind::Text, {x, y}, {x, y}, text, 0, 0, 0}; }

}  // namespace

int rank_bar_top(Single cumulative_percent) {
    // Example: 50 % gives 600 - 0.5 * 400 = 400. 125 % gives 100, which is above the frame top at
    // 200.
    const double top = G::kBottom - static_cast<double>(cumulative_percent) / 100.0 * (G::kBottom - G::kTop);
    // A percentage far outside 0..100 (a broken ranking) still draws inside int range.
    constexpr double lo = std::numeric_limits<int>::min() / 2, hi = std::numeric_limits<int>::max() / 2;
    // The test is written as !(top > lo) so that a NaN top also takes the low limit.
    if (!(top > lo)) return static_cast<int>(lo);
    if (!(top < hi)) return static_cast<int>(hi);
    return static_cast<int>(std::nearbyint(top));
}

std::vector<ChartShape> rank_chart_drawing(const RankChart& chart) {
    std::vector<ChartShape> out;
    for (int k = 1; k <= RankChart::kBars; ++k) {
        const Single cum = chart.cumulative[k - 1];
        // Bar 10 runs from x 740 to 800, the frame's right side.
        const int x = G::kLeft + G::kBarWidth * (k - 1);
        out.push_back({Kind::FilledBox, {x, rank_bar_top(cum)}, {x + G::kBarWidth, G::kBottom}, {},
                       G::kBarRed, G::kBarGreen, G::kBarBlue});
        if (k > 1) {
            // For k from 2, these ticks mark the bars' shared edges below the axis and the 10 % to
            // 90 % heights left of it. The 0 % and 100 % ticks are added after the loop.
            out.push_back(black_line(x, G::kBottom, x, G::kBottom + 10));
            const int y = G::kBottom - G::kPixelsPerTenPercent * (k - 1);
            out.push_back(black_line(G::kLeft - 10, y, G::kLeft, y));
        }
        out.push_back(text_at(x + 20, 575, chart_percent_text(cum)));
    }
    out.push_back(black_line(G::kLeft - 10, G::kBottom, G::kLeft, G::kBottom));
    out.push_back(black_line(G::kLeft - 10, G::kTop, G::kLeft, G::kTop));
    out.push_back(black_line(G::kLeft, G::kBottom, G::kLeft, G::kBottom + 10));
    out.push_back(black_line(G::kRight, G::kBottom, G::kRight, G::kBottom + 10));
    out.push_back({Kind::Outline, {G::kLeft, G::kBottom}, {G::kRight, G::kTop}, {}, 0, 0, 0});
    // Rank k is centred under its bar (x 230 for bar 1). Each scale number 10k sits just above its
    // tick, for example y 554 for the 10 % tick at 560.
    for (int k = 1; k <= RankChart::kBars; ++k) out.push_back(text_at(170 + 60 * k, 615, QString::number(k)));
    for (int k = 1; k <= RankChart::kBars; ++k) out.push_back(text_at(162, 594 - 40 * k, QString::number(10 * k)));
    out.push_back(text_at(260, 180, QString::fromLatin1(kRankChartTitle)));
    return out;
}

}  // namespace tavrin
