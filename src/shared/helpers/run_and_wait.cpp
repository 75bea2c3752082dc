/*
 * Starts the program through ChildProcess, pumps the UI's events between 100 ms waits until it
 * ends, and turns the end into a RunOutcome: an exit code, or an error text.
 */
#include "run_and_wait.h"

#include <QCoreApplication>
#include "child_process.h"

namespace tavrin {

RunOutcome run_and_wait(UiPort& ui, const QString& program, const QStringList& arguments,
                        const QString& working_directory) {
    ChildProcess process;
    if (const QString why = process.start(program, arguments, working_directory); !why.isEmpty())
        return {std::nullopt, why, {}};
    // Wait in 100 ms steps so the windows repaint and their buttons respond.
    while (!process.wait(100)) ui.pump_events();
    // A crash gives no exit code but still carries the program's error output.
    if (process.crashed())
        return {std::nullopt, QStringLiteral("\"%1\" ended abnormally: %2").arg(program, process.crash_text()),
                process.error_output()};
    return {process.exit_code(), {}, process.error_output()};
}

QString outside_program_path(const QString& name) {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

}  // namespace tavrin
