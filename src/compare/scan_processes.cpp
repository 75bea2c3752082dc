#include "compare/scan_processes.h"

#include <QElapsedTimer>
#include <algorithm>
#include <memory>
#include "shared/helpers/child_process.h"

namespace tavrin {

namespace {
constexpr qint64 kEventsEveryMs = 100;

// A failed run's own reason, after the exit code.
QString said(const QString& error_output) {
    return error_output.isEmpty() ? QString() : QStringLiteral(", saying: ") + error_output;
}
}  // namespace

std::optional<ScanFailure> run_side_by_side(UiPort& ui, const QString& program,
                                            const std::vector<QStringList>& arguments,
                                            const QString& working_directory, int at_once,
                                            const std::function<void(size_t)>& finished) {
    struct Running {
        size_t run;
        std::unique_ptr<ChildProcess> process;
    };
    // Whatever is still running when a run fails is killed and reaped as `running` goes.
    std::vector<Running> running;
    size_t next = 0;
    QElapsedTimer since_events;
    since_events.start();
    while (next < arguments.size() || !running.empty()) {
        while (next < arguments.size() && int(running.size()) < std::max(1, at_once)) {
            auto p = std::make_unique<ChildProcess>();
            if (const QString why = p->start(program, arguments[next], working_directory); !why.isEmpty())
                return ScanFailure{next, why};
            running.push_back({next++, std::move(p)});
        }
        // Every run is looked at without waiting; when none has ended, all are waited
        // for until one ends or events are due, so a free slot is refilled at once.
        bool ended = false;
        for (size_t i = 0; i < running.size();) {
            ChildProcess& p = *running[i].process;
            if (!p.wait(0)) {
                ++i;
                continue;
            }
            ended = true;
            const size_t run = running[i].run;
            if (p.crashed())
                return ScanFailure{run, QStringLiteral("\"%1\" ended abnormally: %2").arg(program, p.crash_text()) +
                                            said(p.error_output())};
            if (p.exit_code() != 0)
                return ScanFailure{run, QStringLiteral("it ended with exit code %1").arg(p.exit_code()) +
                                            said(p.error_output())};
            running.erase(running.begin() + long(i));
            if (finished) finished(run);
        }
        if (!ended && !running.empty()) {
            std::vector<ChildProcess*> children;
            for (const Running& r : running) children.push_back(r.process.get());
            ChildProcess::wait_for_any(children, int(std::max<qint64>(0, kEventsEveryMs - since_events.elapsed())));
        }
        if (since_events.elapsed() >= kEventsEveryMs) {
            ui.pump_events();
            since_events.restart();
        }
    }
    return std::nullopt;
}

}  // namespace tavrin
