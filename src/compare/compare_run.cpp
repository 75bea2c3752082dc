#include "compare/compare_run.h"

#include "compare/compare_frame.h"
#include "compare/names_lookup.h"
#include "compare/results_file.h"

namespace tavrin {

namespace {

// "<aspect><side>" of every aspect and side a press may visit.
std::vector<QString> press_aspect_sides(const SharedState& state, const CompareOptions& options) {
    if (options.multi_core) return {options.multi_core_aspect + options.multi_core_side};
    std::vector<QString> out;
    for (const AspectListRow& row : loaded_aspects(state)) {
        if (row.aspect == QLatin1String("Skin")) break;
        for (const QString& side : sides_of(row, true)) out.push_back(row.aspect + side);
    }
    if (AlgyLetters::is_on(state.algy_letters.legcode)) out.push_back(QStringLiteral("LegCodeM"));
    std::erase_if(out, [](const QString& name) { return !is_safe_file_part(name); });
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace

QString CompareRun::results_path(const QString& aspect, const QString& side, const QString& letter) const {
    return options.work_folder + results_file_name(aspect, side, letter);
}

const QHash<NocaseName, int>& CompareRun::cell_names() {
    if (!cell_names_) {
        QHash<NocaseName, int> names;
        const auto& lookup = state.cell_lookup;
        for (size_t no = 1; no < lookup.size(); ++no)
            if (!lookup[no].cell.isEmpty()) names.insert(NocaseName{lookup[no].cell}, int(no));
        cell_names_ = std::move(names);
    }
    return *cell_names_;
}

bool CompareRun::claim_press() {
    if (claim_ != Claim::NotYet) return claim_ == Claim::Held;
    const std::optional<PressLocks::Refusal> refusal = locks_.claim(options.work_folder, press_aspect_sides(state, options));
    if (!refusal) {
        claim_ = Claim::Held;
        return true;
    }
    claim_ = Claim::Refused;
    if (!refusal->error.isEmpty()) {
        // Not another press: the work folder is unusable. The operator can mend it and
        // press again, so the program goes on.
        ui.message(QStringLiteral("The comparison lock file %1 cannot be made, so nothing was compared; the pending "
                                  "cells stay pending (\"P\").")
                       .arg(refusal->error),
                   MsgButtons::Ok, MsgIcon::Critical);
        return false;
    }
    ui.message(QStringLiteral("Another comparison is running on aspect and side %1 of this project (%2). This press "
                              "would use the same results files and was refused: nothing was compared. Start the "
                              "program again when the other comparison has finished.")
                   .arg(refusal->aspect_side,
                        refusal->holder.isEmpty() ? QStringLiteral("another program instance") : refusal->holder),
               MsgButtons::Ok, MsgIcon::Exclamation);
    ui.end_program();
    return false;
}

}  // namespace tavrin
