/*
 * Works out which outside programs a mode will start and which of them cannot be run, so a Start
 * press can stop before any work is done. Program names come from the mode and the algorithm
 * letters. Each name becomes a path under the tools folder, and the paths that fail are put into
 * one message, which is empty when none fails.
 */
#include "outside_programs.h"

#include <QDir>
#include <QFileInfo>

namespace tavrin {

QStringList outside_programs_needed(RunMode mode, const AlgyLetters& letters, bool chart_only) {
    const bool keys = !letters.compsift.isEmpty();
    const bool old_style = !letters.pairscan.isEmpty();
    QStringList needed;
    switch (mode) {
    case RunMode::RealTimeIdent:
        if (keys) needed << kKeyPointProgram;
        if (old_style) needed << kOldStyleProgram;
        break;
    case RunMode::BatchExtract:
        if (keys) needed << kKeyPointProgram;
        break;
    case RunMode::BatchCompare:
        if (old_style) needed << kOldStyleProgram;
        break;
    case RunMode::Test:
        // A chart-only test run compares nothing, so it needs no old-style program.
        if (old_style && !chart_only) needed << kOldStyleProgram;
        break;
    case RunMode::VisualConfirm: break;
    }
    return needed;
}

QStringList missing_outside_programs(const QStringList& needed, const QString& tools_folder) {
    QStringList missing;
    for (const QString& name : needed) {
        const QString path = QDir(tools_folder).filePath(name);
        const QFileInfo info(path);
        // A folder, or a file without execute permission, counts as missing just as an absent file
        // does.
        if (!info.isFile() || !info.isExecutable()) missing << path;
    }
    return missing;
}

QString missing_programs_message(const QStringList& missing_paths) {
    if (missing_paths.isEmpty()) return {};
    return QStringLiteral("This mode needs outside programs that are missing or cannot be run:\n%1\n\nBuild them "
                          "beside tavrin (scripts/run-sample or \"cmake --build build\" builds every program) and "
                          "press Start again. Nothing has been changed.")
        .arg(missing_paths.join(u'\n'));
}

}  // namespace tavrin
