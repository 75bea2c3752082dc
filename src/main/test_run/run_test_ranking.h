#pragma once
// run_test_ranking: the test branch of a Start press. It lets the library compare
// against itself, as if the animals whose ID does not begin with a digit 1 to 9 were
// pending, has the saved queries rank their true matches among all candidates, and
// draws the chart of the percentage found at or above each rank position. With
// "last test result" ticked it only draws the chart of the stored result.
//
// The comparisons are handed in as callables; one that this build lacks is left out
// with a message. The picture roles are given back on every way out of the run (see
// TestRoleSwap). Database faults leave as DatabaseError after the roles are back; the
// early checks end the program through the UI port with nothing changed.
#include <QString>
#include <functional>
#include "rank_chart.h"
#include "shared/database/project_database.h"
#include "shared/database/project_queries.h"
#include "shared/shared_state.h"
#include "shared/ui_port.h"

namespace tavrin {

// The main window's controls as the test run uses them.
class TestRunWindow {
public:
    virtual ~TestRunWindow() = default;
    // ProgressBar1 and lblProgress move down by `pixels`, clear of the chart.
    virtual void move_progress_down(int pixels) = 0;
    // cmdStart hidden; lblProgress and ProgressBar1 shown.
    virtual void show_run_progress() = 0;
    // The caption of lblProgress, repainted at once.
    virtual void show_progress_caption(const QString& text) = 0;
    // The fill of ProgressBar1, `fraction` from 0 to 1.
    virtual void set_progress(double fraction) = 0;
};

// The check boxes read when the run starts.
struct TestRunOptions {
    bool last_test_result = false;  // chkPreviousTest
    bool combine = false;           // chkComb
};

// The comparison drivers; an empty one is missing from this build. The drivers of one
// test run share a comparison run: begin_run (optional) opens it before the first
// driver, end_run (optional) closes it after the last, also when one fails.
struct TestRunComparisons {
    std::function<void()> compare_old_style;
    std::function<void()> compare_new_style;
    std::function<void()> compare_sift_keys;
    std::function<void()> compare_legcodes;
    std::function<void()> begin_run;
    std::function<void()> end_run;
    // Why the run stopped before it compared anything (the operator has been told);
    // empty while it may compare. Asked after each driver, before end_run.
    std::function<QString()> not_run;
};

struct TestRunContext {
    SharedState& state;
    UiPort& ui;
    ProjectDatabase& db;
    // Prepared by the Start press.
    ProjectQueries& queries;
    TestRunWindow& window;
    RankChartView& chart;
    TestRunComparisons comparisons;
};

inline constexpr int kProgressDropForChart = 320;
inline constexpr const char* kTempNotEmpty = "temp table is not empty - complete visual comparisons";
inline constexpr const char* kBackupWarning = "tables will be updated - backup your database";
inline constexpr const char* kCalculatingRanks = "calculating test ranks";
inline constexpr const char* kRanksCalculated = "test ranks calculated";

// Ranks and draws the chart. When the comparison run stopped before it compared
// anything, the roles are given back and nothing is ranked or drawn: the answer is
// why (empty after a run that ranked).
QString run_test_ranking(TestRunContext& ctx, const TestRunOptions& options);

// The message for enabled comparisons this build lacks (each line names one).
QString missing_comparisons_message(const QStringList& missing);

}  // namespace tavrin
