#pragma once
// Several runs of an outside program side by side: at most `at_once` run at a time,
// each started (no shell) in the working directory with its own arguments; a run that
// ends is replaced at once. While they run, waiting events are handled
// about every 100 ms and `finished(k)` reports each run
// that ended well. The first run that cannot start or ends with an error stops the
// rest (they are killed) and is reported.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>
#include "shared/ui_port.h"

namespace tavrin {

struct ScanFailure {
    size_t run = 0;  // which run failed
    QString why;
};

std::optional<ScanFailure> run_side_by_side(UiPort& ui, const QString& program,
                                            const std::vector<QStringList>& arguments,
                                            const QString& working_directory, int at_once,
                                            const std::function<void(size_t)>& finished);

}  // namespace tavrin
