#pragma once
// A test run on the fixture database with a recording window, a recording chart and
// comparison drivers supplied by each test.
#include <QString>
#include <functional>
#include <map>
#include <vector>
#include "main/test_run/run_test_ranking.h"
#include "support/fixture_db.h"
#include "support/scripted_ui_port.h"

namespace tavrin::testing {

struct TestRunHarness {
    struct Window : TestRunWindow {
        std::vector<QString>* log;
        int moved_by = 0;
        void move_progress_down(int pixels) override {
            moved_by += pixels;
            log->push_back("move");
        }
        void show_run_progress() override { log->push_back("show progress"); }
        void show_progress_caption(const QString& text) override { log->push_back("caption " + text); }
        void set_progress(double fraction) override { log->push_back("progress " + QString::number(fraction)); }
    };
    struct Chart : RankChartView {
        std::vector<QString>* log;
        std::vector<RankChart> drawn;
        void draw_rank_chart(const RankChart& chart) override {
            drawn.push_back(chart);
            log->push_back("chart");
        }
    };

    FixtureDb fx;
    SharedState state;
    ScriptedUiPort ui;
    ProjectQueries queries{fx.db()};
    std::vector<QString> log;
    Window window;
    Chart chart;
    TestRunComparisons comparisons;
    TestRunOptions options;

    TestRunHarness() {
        window.log = &log;
        chart.log = &log;
        queries.prepare_queries({});
        // Two more library animals: Cc3 is a test subject, 9x begins with a digit.
        fx.add_cell("IMG004_HD", "IMG004", "Cc3", "Head", "M", "L");
        fx.add_cell("IMG005_HD", "IMG005", "Cc3", "Head", "M", "L");
        fx.add_cell("IMG006_HD", "IMG006", "9x", "Head", "M", "L");
        state.algy_letters = {"p", "c", "s", "h", "k"};
    }

    // Every cell's AutoMatch, by cell name.
    std::map<QString, QString> roles() {
        std::map<QString, QString> out;
        for (const QVariantList& r : fx.rows("SELECT cell, AutoMatch FROM cells")) out[r[0].toString()] = r[1].toString();
        return out;
    }

    // A comparison that logs its name and then does `work`.
    std::function<void()> driver(const QString& name, std::function<void()> work = {}) {
        return [this, name, work] {
            log.push_back(name);
            if (work) work();
        };
    }

    // The four drivers, each logging its name before its own work.
    void set_drivers(std::function<void()> old_work = {}, std::function<void()> new_work = {},
                     std::function<void()> sift_work = {}, std::function<void()> leg_work = {}) {
        comparisons.compare_old_style = driver("old", std::move(old_work));
        comparisons.compare_new_style = driver("new", std::move(new_work));
        comparisons.compare_sift_keys = driver("sift", std::move(sift_work));
        comparisons.compare_legcodes = driver("leg", std::move(leg_work));
    }

    void run() {
        TestRunContext ctx{state, ui, fx.db(), queries, window, chart, comparisons};
        run_test_ranking(ctx, options);
    }

};

}  // namespace tavrin::testing
