// The review's actions timed on the real main window, the way the operator meets them,
// against project databases of 10,000 and 50,000 library cells (a smaller or larger
// size may be given instead). Each action is timed on several pending animals (or
// extracts) in turn; the table gives the median and the largest wall time and the
// median CPU time of this process (the machine may be shared).
//
//   QT_QPA_PLATFORM=offscreen review_library_bench [library cells ...]
//
// "combine" ticked: one item is one pending animal ("stop checks" deletes the temp
// rows of its pictures); unticked: one item is one pending cell and letter ("Next
// extract" deletes the rows of that extract).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include "main/program/program.h"
#include "review_library_project.h"
#include "support/program_setup.h"
#include "support/qt_test_app.h"
#include "support/scripted_ui_port.h"

using namespace tavrin;

namespace {

struct Sample {
    double wall_ms = 0, cpu_ms = 0;
};

class ActionTimes {
public:
    void time(const std::string& action, const std::function<void()>& body) {
        QElapsedTimer t;
        t.start();
        const std::clock_t cpu0 = std::clock();
        body();
        const Sample s{double(t.nsecsElapsed()) * 1e-6, double(std::clock() - cpu0) * 1e3 / CLOCKS_PER_SEC};
        if (!samples_.count(action)) order_.push_back(action);
        samples_[action].push_back(s);
    }

    void print() const {
        std::printf("    %-22s %6s %10s %10s %10s\n", "action", "times", "median ms", "max ms", "median CPU");
        for (const std::string& a : order_) {
            std::vector<Sample> s = samples_.at(a);
            const auto median = [&s](auto member) {
                std::vector<double> v;
                for (const Sample& x : s) v.push_back(x.*member);
                std::sort(v.begin(), v.end());
                return v[v.size() / 2];
            };
            double max = 0;
            for (const Sample& x : s) max = std::max(max, x.wall_ms);
            std::printf("    %-22s %6zu %10.1f %10.1f %10.1f\n", a.c_str(), s.size(), median(&Sample::wall_ms), max,
                        median(&Sample::cpu_ms));
        }
    }

private:
    std::vector<std::string> order_;
    std::map<std::string, std::vector<Sample>> samples_;
};

void click(FormMain& w, const char* button) { w.control_as<QPushButton>(button)->click(); }

// Start in "visual confirm", then for each of `items` items: a few candidates scrolled
// to, "Match" and "don't match", "Match" and confirm, the stop / next-extract step, the
// decision to add to the library, and "Next image".
ActionTimes review_project(const QString& database, const QString& folder, bool combine, int items,
                           testing::ScriptedUiPort& ui) {
    QTemporaryDir exe_dir;
    ActionTimes times;
    Program program(ui, testing::test_program_options(exe_dir.path()));
    FormMain& w = program.window();
    testing::point_at_project(w, database, folder);
    w.set_checked("chkComb", combine);
    w.set_checked("chkCrop", true);
    w.set_checked(mode_option_name(RunMode::VisualConfirm), true);
    times.time("Start (open review)", [&] { program.driver().cmdStart_click(); });
    QScrollBar* candidates = w.control_as<QScrollBar>("vscAnimList");
    const std::string stop = combine ? "stop checks" : "Next extract";
    for (int item = 0; item < items; ++item) {
        for (int rank = 2; rank <= std::min(6, candidates->maximum()); ++rank)
            times.time("candidate scrolling", [&] { candidates->setValue(rank); });
        times.time("Match", [&] { click(w, "cmdMatch"); });
        times.time("don't match", [&] { click(w, "cmdSkip"); });
        click(w, "cmdMatch");
        times.time("confirm match", [&] { click(w, "cmdContinue"); });
        times.time(stop, [&] { click(w, "cmdSetupChoice"); });
        // Per extract, a further letter of the same cell follows at once, without a decision.
        if (!w.caption("cmdContinue").startsWith("add this")) continue;
        times.time("add to library", [&] { click(w, "cmdContinue"); });
        if (item + 1 == items) break;
        bool ended = false;
        times.time("Next image", [&] {
            try {
                program.driver().cmdStart_click();
            } catch (const ProgramEnded&) {
                ended = true;
            }
        });
        if (ended) break;
    }
    return times;
}

void bench_size(int library_cells) {
    for (const bool combine : {true, false}) {
        testing::FixtureDb fx(true);
        {
            QFile ini(fx.folder() + "korvix.ini");
            ini.open(QIODevice::WriteOnly);
            ini.write("[sample]\r\nMultiAspect=False\r\n");
        }
        QElapsedTimer made;
        made.start();
        const bench::ReviewProjectCounts n = bench::fill_review_project(fx, {library_cells, 8});
        std::printf("%d library cells, %d pending cells, %lld temp rows (made in %.1f s); combine %s\n",
                    n.library_cells, n.pending_cells, n.temp_rows, double(made.elapsed()) / 1e3,
                    combine ? "ticked" : "unticked");
        testing::ScriptedUiPort ui;
        const ActionTimes times = review_project(fx.path(), fx.folder(), combine, 8, ui);
        times.print();
        for (const auto& box : ui.boxes) std::printf("    message: %s\n", qPrintable(box.text));
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::qt_test_app();
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {10000, 50000};
    for (const int size : sizes) bench_size(size);
    return 0;
}
