#pragma once
// The test run's result as a chart: for each rank position 1 to 10, the percentage of
// matching extracts found at or above it, added up from the rows of
// SYSTEM_overall_ranks (ascending rank, one row per rank).
#include <QString>
#include <array>
#include <vector>
#include "shared/database/project_rows.h"
#include "shared/numeric_types.h"

namespace tavrin {

struct RankChart {
    static constexpr int kBars = 10;
    // cumulative[k - 1]: the percentage at or above rank k.
    std::array<Single, kBars> cumulative{};
    bool operator==(const RankChart&) const = default;
};

// Walks the rows once, in order: a row is added when its rank is the bar being
// built, and only then does the walk move on. So a first row whose rank is not 1
// leaves bar 1 at 0 and still counts at its own rank; a rank repeated, out of order
// or above 10 stops the adding there, and the later bars keep the height reached. No
// rows give a chart of zeros.
RankChart rank_chart_from(const std::vector<RankPercent>& rows);

// A percentage as the chart prints it: one decimal, at least two digits before the
// point ("05.0", "62.5", "100.0"); halves round away from zero.
QString chart_percent_text(Single percent);

// Where the chart goes: the main window draws it and keeps it.
class RankChartView {
public:
    virtual ~RankChartView() = default;
    virtual void draw_rank_chart(const RankChart& chart) = 0;
};

}  // namespace tavrin
