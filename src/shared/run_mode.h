#pragma once
// The five modes of the main window, chosen by its option buttons.
#include <optional>
#include "main_controls.h"

namespace tavrin {

enum class RunMode { RealTimeIdent, BatchExtract, BatchCompare, VisualConfirm, Test };

// The option button of each mode, by the control's name.
inline const char* mode_option_name(RunMode m) {
    switch (m) {
    case RunMode::RealTimeIdent: return "optInField";
    case RunMode::BatchExtract: return "optBatchExtract";
    case RunMode::BatchCompare: return "optBatchCompare";
    case RunMode::VisualConfirm: return "optVcheck";
    case RunMode::Test: return "optTest";
    }
    return "optBatchExtract";
}

// The selected mode; none when no option button is selected.
inline std::optional<RunMode> selected_mode(const MainControls& c) {
    for (RunMode m : {RunMode::RealTimeIdent, RunMode::BatchExtract, RunMode::BatchCompare, RunMode::VisualConfirm,
                      RunMode::Test}) {
        if (c.is_checked(QString::fromLatin1(mode_option_name(m)))) return m;
    }
    return std::nullopt;
}

}  // namespace tavrin
