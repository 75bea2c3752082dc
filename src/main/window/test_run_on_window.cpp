/*
 * Binds the test run to a real window by finding its controls by objectName each time they are
 * used. A control that is not found is skipped rather than reported. run_test_ranking_on_window
 * builds the controls adapter and the context on the stack and reuses or creates the chart layer.
 * It ignores the run's result.
 */
#include "test_run_on_window.h"
#include <QAbstractButton>
#include <QLabel>
#include "progress_bar.h"

namespace tavrin {

namespace {

QWidget* find(const QWidget& window, const char* name) {
    return window.findChild<QWidget*>(QString::fromLatin1(name));
}

bool ticked(const QWidget& window, const char* name) {
    auto* box = qobject_cast<QAbstractButton*>(find(window, name));
    // A widget that is missing, or is not a button, reads as unticked.
    return box && box->isChecked();
}

}  // namespace

void MainWindowTestRun::move_progress_down(int pixels) {
    for (const char* name : {"ProgressBar1", "lblProgress"}) {
        if (QWidget* w = find(window_, name)) w->move(w->x(), w->y() + pixels);
    }
}

void MainWindowTestRun::show_run_progress() {
    if (QWidget* w = find(window_, "cmdStart")) w->setVisible(false);
    for (const char* name : {"lblProgress", "ProgressBar1"}) {
        if (QWidget* w = find(window_, name)) w->setVisible(true);
    }
}

void MainWindowTestRun::show_progress_caption(const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(find(window_, "lblProgress"))) {
        label->setText(text);
        // repaint draws at once, so the new caption shows even while a long run keeps the event
        // loop busy.
        label->repaint();
    }
}

void MainWindowTestRun::set_progress(double fraction) { tavrin::set_progress(window_, fraction); }

TestRunOptions test_run_options_from(const QWidget& window) {
    TestRunOptions o;
    o.last_test_result = ticked(window, "chkPreviousTest");
    o.combine = ticked(window, "chkComb");
    return o;
}

RankChartWidget& rank_chart_on(QWidget& window) {
    // Only direct children are searched, so a chart layer deeper in the window is not found and a
    // new one is made.
    if (auto* chart = window.findChild<RankChartWidget*>(QString(), Qt::FindDirectChildrenOnly)) return *chart;
    // The window is the parent and owns the layer, which lives until the window is deleted.
    return *new RankChartWidget(&window);
}

void run_test_ranking_on_window(QWidget& window, SharedState& state, UiPort& ui, ProjectDatabase& db,
                                ProjectQueries& queries, TestRunComparisons comparisons) {
    MainWindowTestRun controls(window);
    TestRunContext ctx{state, ui, db, queries, controls, rank_chart_on(window), std::move(comparisons)};
    (void)run_test_ranking(ctx, test_run_options_from(window));
}

}  // namespace tavrin
