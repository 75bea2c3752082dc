// The test mode through the whole program: Start press, set-up, the test run on the
// main window with the comparison hand-overs in their test order.
#include <gtest/gtest.h>

#include <QFile>
#include <QFrame>
#include <QTemporaryDir>
#include "main/program/program.h"
#include "main/window/rank_chart_widget.h"
#include "support/program_setup.h"
#include "support/fixture_db.h"
#include "support/outside_program_stubs.h"
#include "support/qt_test_app.h"
#include "support/scripted_ui_port.h"

namespace tavrin {
namespace {

// Holds a fixture database with a korvix.ini in its folder, a scripted UI and the whole Program.
// calls records which comparison hand-overs ran and in what order, and roles_seen records
// IMG001_HD's AutoMatch at the moment each one ran.
struct ProgramTestRun : ::testing::Test {
    testing::FixtureDb fixture;
    QTemporaryDir exe_dir;
    testing::ScriptedUiPort ui;
    std::unique_ptr<Program> program;
    std::vector<std::string> calls;
    std::map<QString, QString> roles_seen;

    void SetUp() override {
        testing::qt_test_app();
        QFile ini(fixture.folder() + "korvix.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // "[sample]" is the skipped first field, so only MultiAspect=True takes effect.
        ini.write("[sample]\r\nMultiAspect=True\r\n");
        ini.close();
        ProgramOptions options = tavrin::testing::test_program_options(exe_dir.path());
        testing::install_outside_program_stubs(exe_dir.path());
        program = std::make_unique<Program>(ui, options);
        ModeHandovers& h = program->handovers();
        // Each hand-over, ChangePtoV included, is replaced by a recorder, so a run that calls
        // ChangePtoV would show "PtoV" in calls.
        for (auto [slot, name] : {std::pair{&h.compare_old_style, "old"}, {&h.compare_new_style, "new"},
                                  {&h.compare_legcodes, "legcodes"}, {&h.compare_sift_keys, "sift"},
                                  {&h.ChangePtoV, "PtoV"}}) {
            *slot = [this, n = std::string(name)] {
                calls.push_back(n);
                roles_seen[QString::fromStdString(n) + ":IMG001_HD"] = fixture.automatch("IMG001_HD");
            };
        }
        FormMain& w = program->window();
        tavrin::testing::point_at_project(w, fixture.path(), fixture.folder());
        w.set_checked("optTest", true);
        // The title fade is over: the set-up controls and Start are showing.
        w.skip_fade();
        w.timer_tick();
    }
};

// With chkComb off the comparisons run in the order old, new, sift, legcodes, and ChangePtoV is
// never called. IMG001_HD is "T" while they run and back to "P" afterwards.
TEST_F(ProgramTestRun, StartRunsTheComparisonsInTestOrderAndDrawsTheChart) {
    program->window().set_checked("chkComb", false);
    program->driver().cmdStart_click();
    EXPECT_EQ(calls, (std::vector<std::string>{"old", "new", "sift", "legcodes"}));
    EXPECT_EQ(roles_seen["old:IMG001_HD"], "T");
    EXPECT_EQ(fixture.automatch("IMG001_HD"), "P");
    EXPECT_TRUE(program->state().in_test_run);
    // The backup warning is the only message box; answered with the scripted default, it lets the
    // run go on.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "tables will be updated - backup your database");
    FormMain& w = program->window();
    EXPECT_FALSE(w.is_visible("cmdStart"));
    // Under the finished chart the caption and the bar say that the run is over.
    EXPECT_EQ(w.caption("lblProgress"), "test ranks calculated");
    // The bar is checked against 98 % of the frame's inner width, which allows for rounding of a
    // bar that is drawn full.
    EXPECT_GE(w.control("ProgressBar2")->width(), 0.98 * w.control_as<QFrame>("ProgressBar1")->contentsRect().width());
    EXPECT_EQ(w.findChildren<RankChartWidget*>().size(), 1);
}

// A stored countranks row of rank 1 with n 1 makes 100 % at rank 1 for every bar. No comparison
// runs and Start stays shown for another press.
TEST_F(ProgramTestRun, LastTestResultKeepsStartForAnotherPress) {
    program->window().set_checked("chkPreviousTest", true);
    fixture.exec("INSERT INTO countranks (rank, n) VALUES (1, 1)");
    program->driver().cmdStart_click();
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(ui.boxes.empty());
    FormMain& w = program->window();
    EXPECT_TRUE(w.is_visible("cmdStart"));
    EXPECT_EQ(w.caption("cmdStart"), "Start");
    auto charts = w.findChildren<RankChartWidget*>();
    ASSERT_EQ(charts.size(), 1);
    EXPECT_EQ(charts[0]->shapes(), rank_chart_drawing(rank_chart_from({{1, 100}})));
}

}  // namespace
}  // namespace tavrin
