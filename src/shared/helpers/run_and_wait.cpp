#include "run_and_wait.h"

#include <QCoreApplication>
#include <QProcess>

namespace tavrin {

RunOutcome run_and_wait(UiPort& ui, const QString& program, const QStringList& arguments,
                        const QString& working_directory) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!working_directory.isEmpty()) process.setWorkingDirectory(working_directory);
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return {std::nullopt, QStringLiteral("Cannot start \"%1\": %2").arg(program, process.errorString())};

    // Wait in 100 ms steps so the windows repaint and their buttons respond.
    while (!process.waitForFinished(100)) {
        if (process.state() == QProcess::NotRunning) break;
        ui.pump_events();
    }
    if (process.exitStatus() == QProcess::CrashExit)
        return {std::nullopt, QStringLiteral("\"%1\" ended abnormally: %2").arg(program, process.errorString())};
    return {process.exitCode(), {}};
}

QString outside_program_path(const QString& name) {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

}  // namespace tavrin
