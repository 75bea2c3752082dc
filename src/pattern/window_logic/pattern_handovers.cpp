/*
 * Joins the pattern window to the mode hand-over table in two ways. It writes the logic's two
 * entries into their slots. It also builds RealTimeSteps whose steps each read their slot, through
 * a pointer-to-member, only when they run. The steps capture handovers and ui by reference, so
 * both must outlive them.
 */
#include "pattern_handovers.h"

#include "pattern_window.h"
#include "shared/ui_port.h"

namespace tavrin {

void fill_pattern_handovers(ModeHandovers& handovers, PatternWindow& window) {
    // The window is captured by reference, so the slots refer to this one window.
    handovers.edge_distance_map = [&window] { window.edge_distance_map(); };
    handovers.show_extract = [&window] { window.show_extract(); };
}

RealTimeSteps real_time_steps(const ModeHandovers& handovers, UiPort& ui,
                              std::function<void(const QString&, const QString&)> open_vcheck_item) {
    using Entry = ModeHandovers::Entry ModeHandovers::*;
    auto required = [&handovers, &ui](Entry slot, QString piece) -> RealTimeSteps::Step {
        return [&handovers, &ui, slot, piece] {
            const ModeHandovers::Entry& entry = handovers.*slot;
            // An empty required slot is reported to the operator by the piece's name, and the
            // program is asked to end.
            if (!entry) {
                ui.message(missing_handover_message(piece), MsgButtons::Ok, MsgIcon::Information);
                ui.end_program();
            }
            entry();
        };
    };
    auto optional = [&handovers](Entry slot) -> RealTimeSteps::Step {
        return [&handovers, slot] {
            // An empty optional slot does nothing, so a run without begin or end steps goes on.
            if (const ModeHandovers::Entry& entry = handovers.*slot) entry();
        };
    };
    RealTimeSteps s;
    s.begin_compare_run = optional(&ModeHandovers::begin_compare_run);
    s.end_compare_run = optional(&ModeHandovers::end_compare_run);
    s.compare_old_style = required(&ModeHandovers::compare_old_style, QStringLiteral("the old-style comparison"));
    s.compare_new_style = required(&ModeHandovers::compare_new_style, QStringLiteral("the new-style comparison"));
    s.compare_legcodes = required(&ModeHandovers::compare_legcodes, QStringLiteral("the leg-code comparison"));
    s.compare_sift_keys = required(&ModeHandovers::compare_sift_keys, QStringLiteral("the key-point comparison"));
    s.ChangePtoV = required(&ModeHandovers::ChangePtoV,
                            QStringLiteral("the hand-over to visual confirmation (ChangePtoV)"));
    s.vcheck = required(&ModeHandovers::vcheck, QStringLiteral("visual confirmation (vcheck)"));
    s.open_vcheck_item = std::move(open_vcheck_item);
    return s;
}

}  // namespace tavrin
