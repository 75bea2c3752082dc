#pragma once
// Runs an outside program (no window, no shell) and waits until it has ended, letting
// the window system handle waiting events every 100 ms meanwhile.
#include <QString>
#include <QStringList>
#include <optional>
#include "shared/ui_port.h"

namespace tavrin {

struct RunOutcome {
    // The program's exit code; empty when it could not be started or crashed.
    std::optional<int> exit_code;
    // Why there is no exit code, for the operator.
    QString error;
    // The end of what the program wrote to its error output: its own reason for failing.
    QString error_output;

    bool ran() const { return exit_code.has_value(); }
};

// `program` is a path (or a name found on PATH) and `arguments` go to it one by one,
// never through a shell. An empty `working_directory` keeps the current one. The
// program's output goes to ours, its error output is kept in the outcome; its input
// is empty.
RunOutcome run_and_wait(UiPort& ui, const QString& program, const QStringList& arguments,
                        const QString& working_directory = {});

// Where an outside program of ours lies: beside the running executable.
QString outside_program_path(const QString& name);

}  // namespace tavrin
