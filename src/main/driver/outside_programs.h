#pragma once
// The outside programs a mode will start, so a Start press can tell the operator which
// one is missing before anything is done, rather than after an extract has been made
// or half the comparisons have run.
#include <QString>
#include <QStringList>
#include "compare/compare_old_style.h"
#include "pattern/key_point_generator.h"
#include "shared/run_mode.h"
#include "shared/shared_state.h"

namespace tavrin {

// The programs (by name) that `mode` runs with these algorithm letters: MakeKeys
// where extracts are saved with key points, pairscanx where the old-style comparison
// runs. `chart_only`: a test run that only draws the last result.
QStringList outside_programs_needed(RunMode mode, const AlgyLetters& letters, bool chart_only);

// The needed programs that are not an executable file in `tools_folder`, as paths.
QStringList missing_outside_programs(const QStringList& needed, const QString& tools_folder);

// The operator's message naming the missing programs; empty when none is missing.
QString missing_programs_message(const QStringList& missing_paths);

}  // namespace tavrin
