#include "compare/compare_run.h"

#include "compare/compare_frame.h"
#include "compare/names_lookup.h"
#include "compare/press_refusal.h"
#include "compare/results_file.h"
#include "compare/results_temp.h"

namespace tavrin {

namespace {

// Every aspect and side a press may visit (only the chosen one on a multi-core
// instance), in lock-file order.
std::vector<PressSide> press_sides(const SharedState& state, const CompareOptions& options) {
    if (options.multi_core) return {{options.multi_core_aspect, options.multi_core_side}};
    std::vector<PressSide> out;
    for (const AspectListRow& row : loaded_aspects(state)) {
        if (row.aspect == QLatin1String("Skin")) break;
        for (const QString& side : sides_of(row, true)) out.push_back({row.aspect, side});
    }
    if (AlgyLetters::is_on(state.algy_letters.legcode)) out.push_back({QStringLiteral("LegCode"), QStringLiteral("M")});
    std::erase_if(out, [](const PressSide& s) { return !is_safe_file_part(s.lock_name()); });
    auto by_name = [](const PressSide& a, const PressSide& b) { return a.lock_name() < b.lock_name(); };
    std::sort(out.begin(), out.end(), by_name);
    out.erase(std::unique(out.begin(), out.end(),
                          [](const PressSide& a, const PressSide& b) { return a.lock_name() == b.lock_name(); }),
              out.end());
    return out;
}

}  // namespace

void CompareRun::remove_cut_off_results() const {
    const AlgyLetters& a = state.algy_letters;
    QStringList names;
    for (const PressSide& held : locks_.held())
        for (const QString& letter : {a.pairscan, a.compnew_corr, a.compnew_spot, a.legcode, a.compsift})
            if (AlgyLetters::is_on(letter) && is_safe_file_part(letter))
                names << results_file_name(held.aspect, held.side, letter);
    if (!names.isEmpty()) remove_results_leftovers(options.work_folder, names);
}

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
    claim_ = Claim::Refused;
    // The bar would otherwise stand as the window or an earlier step left it, full
    // and without a caption, behind the message.
    auto refuse = [this](const QString& caption, const QString& message, MsgIcon icon) {
        progress.set_progress(0);
        progress.set_caption(caption);
        ui.message(message, MsgButtons::Ok, icon);
    };
    // Checked once a press, before anything is locked or deleted: the operator mends
    // the box and presses again.
    if (!parse_batch_size(options.batch_size_text)) {
        not_run_reason_ = bad_batch_size_reason();
        refuse(bad_batch_size_caption(), bad_batch_size_message(options.batch_size_text), MsgIcon::Exclamation);
        return false;
    }
    const std::optional<PressLocks::Refusal> refusal = locks_.claim(options.work_folder, press_sides(state, options));
    if (!refusal) {
        claim_ = Claim::Held;
        remove_cut_off_results();
        return true;
    }
    // A lock file that cannot be made is no other press: the operator can mend the work
    // folder and press again, so the program goes on.
    if (!refusal->held_elsewhere()) not_run_reason_ = press_refusal_reason(*refusal);
    refuse(press_refusal_caption(*refusal), press_refusal_message(*refusal),
           refusal->held_elsewhere() ? MsgIcon::Exclamation : MsgIcon::Critical);
    if (refusal->held_elsewhere()) ui.end_program();
    return false;
}

}  // namespace tavrin
