#pragma once
// The project side of the evaluation: the settings an extract is saved with (korvix.ini
// and the aspect's row, as the extraction window loads them), the algorithm letters and
// the `stats` rows the standardisation reads. Taken from a project folder, or from a
// sample project made in a temporary folder.
#include <QString>
#include <map>
#include <optional>
#include "compare/normscore.h"
#include "shared/settings.h"
#include "shared/shared_state.h"

namespace tavrin::bench {

struct FlankProject {
    QString source;  // which project the settings came from, for the report
    QString aspect;
    Settings settings;
    AlgyLetters letters;
    std::map<QString, ScoreModel> stats;  // by algorithm letter; missing: no usable row
};

// `folder` empty: the sample project's. `overrides` are "field=value" pairs that replace
// fields of the aspect row before it is applied (as an edited row would). Throws
// std::runtime_error with the reason.
FlankProject load_flank_project(const QString& folder, const QString& aspect, const QStringList& overrides);

}  // namespace tavrin::bench
