/*
 * Adds the ranking's per-rank percentages into bar heights for ranks 1 to 10, and formats a
 * percentage for the chart's labels.
 */
#include "rank_chart.h"
#include <cmath>
#include <cstdlib>

namespace tavrin {

RankChart rank_chart_from(const std::vector<RankPercent>& rows) {
    RankChart chart;
    std::size_t next = 0;
    Single cum = 0;
    // Example: rows (1, 40), (2, 15) and (4, 5) give 40, 55, 55, 60, then 60 for every bar through
    // 10.
    for (int k = 1; k <= RankChart::kBars; ++k) {
        if (next < rows.size() && rows[next].rank == k) {
            cum += rows[next].percent;
            ++next;
        }
        chart.cumulative[k - 1] = cum;
    }
    return chart;
}

QString chart_percent_text(Single percent) {
    const double tenths_exact = static_cast<double>(percent) * 10.0;
    if (!std::isfinite(tenths_exact)) return QString::number(static_cast<double>(percent));
    // Example: -3.25 is -32.5 tenths, which rounds to -33 and prints as "-03.3".
    const long long tenths = std::llround(tenths_exact);
    const long long whole = std::llabs(tenths) / 10;
    const long long tenth = std::llabs(tenths) % 10;
    QString text = QString::number(whole).rightJustified(2, QLatin1Char('0'));
    text += QLatin1Char('.') + QString::number(tenth);
    return tenths < 0 ? QLatin1Char('-') + text : text;
}

}  // namespace tavrin
