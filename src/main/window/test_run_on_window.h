#pragma once
// The test run on the real main window: its controls found by name (each widget's
// objectName), the rank chart layer kept on the window from one press to the next.
#include <QWidget>
#include "main/test_run/run_test_ranking.h"
#include "rank_chart_widget.h"

namespace tavrin {

class MainWindowTestRun : public TestRunWindow {
public:
    explicit MainWindowTestRun(QWidget& window) : window_(window) {}
    void move_progress_down(int pixels) override;
    void show_run_progress() override;
    void show_progress_caption(const QString& text) override;
    void set_progress(double fraction) override;

private:
    QWidget& window_;
};

// chkPreviousTest and chkComb as they are ticked now (a missing box reads unticked).
TestRunOptions test_run_options_from(const QWidget& window);

// The window's rank chart layer, made on first use.
RankChartWidget& rank_chart_on(QWidget& window);

// run_test_ranking on `window` with the check boxes read now.
void run_test_ranking_on_window(QWidget& window, SharedState& state, UiPort& ui, ProjectDatabase& db,
                                ProjectQueries& queries, TestRunComparisons comparisons);

}  // namespace tavrin
