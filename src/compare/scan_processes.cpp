#include "compare/scan_processes.h"

#include <QProcess>
#include <memory>

namespace tavrin {

std::optional<ScanFailure> run_side_by_side(UiPort& ui, const QString& program,
                                            const std::vector<QStringList>& arguments,
                                            const QString& working_directory, int at_once,
                                            const std::function<void(size_t)>& finished) {
    struct Running {
        size_t run;
        std::unique_ptr<QProcess> process;
    };
    std::vector<Running> running;
    size_t next = 0;
    std::optional<ScanFailure> failure;
    auto stop_all = [&] {
        for (Running& r : running) {
            r.process->kill();
            r.process->waitForFinished(-1);
        }
        running.clear();
    };
    while (next < arguments.size() || !running.empty()) {
        while (next < arguments.size() && int(running.size()) < std::max(1, at_once)) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedChannels);
            p->setStandardInputFile(QProcess::nullDevice());
            if (!working_directory.isEmpty()) p->setWorkingDirectory(working_directory);
            p->start(program, arguments[next], QIODevice::ReadOnly);
            if (!p->waitForStarted(-1)) {
                failure = ScanFailure{next, QStringLiteral("Cannot start \"%1\": %2").arg(program, p->errorString())};
                stop_all();
                return failure;
            }
            running.push_back({next++, std::move(p)});
        }
        // The oldest run is waited for in 100 ms steps; the others are checked too.
        running.front().process->waitForFinished(100);
        for (size_t i = 0; i < running.size();) {
            QProcess& p = *running[i].process;
            if (p.state() != QProcess::NotRunning) {
                ++i;
                continue;
            }
            const size_t run = running[i].run;
            if (p.exitStatus() == QProcess::CrashExit)
                failure = ScanFailure{run, QStringLiteral("\"%1\" ended abnormally: %2").arg(program, p.errorString())};
            else if (p.exitCode() != 0)
                failure = ScanFailure{run, QStringLiteral("it ended with exit code %1").arg(p.exitCode())};
            running.erase(running.begin() + long(i));
            if (failure) {
                stop_all();
                return failure;
            }
            if (finished) finished(run);
        }
        ui.pump_events();
    }
    return std::nullopt;
}

}  // namespace tavrin
