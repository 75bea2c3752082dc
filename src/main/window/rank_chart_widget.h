#pragma once
// The test run's rank chart on the main window: a transparent layer over the whole
// window, below its controls and blind to the mouse, that keeps the chart and draws
// it again at every repaint (the window's drawing stays until the next chart).
#include <QWidget>
#include <vector>
#include "main/test_run/rank_chart.h"
#include "main/test_run/rank_chart_drawing.h"

namespace tavrin {

class RankChartWidget : public QWidget, public RankChartView {
    Q_OBJECT
public:
    // Covers `window` and follows its size; uses the window's font.
    explicit RankChartWidget(QWidget* window);

    void draw_rank_chart(const RankChart& chart) override;
    const std::vector<ChartShape>& shapes() const { return shapes_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<ChartShape> shapes_;
};

}  // namespace tavrin
