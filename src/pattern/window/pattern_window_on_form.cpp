/*
 * Puts the pattern window together on the main window. The widgets come first, then the logic that
 * draws through them, and then the widgets' events are wired back into the logic.
 * install_pattern_window also supplies the real-time steps from the hand-overs and enters the
 * logic's entries in the hand-over slots.
 */
#include "pattern_window_on_form.h"

#include "pattern/window_logic/pattern_handovers.h"
#include "pattern/window_logic/program_spot_stage.h"

namespace tavrin {

// widgets_ is declared before logic_, so it already exists when logic_ receives *widgets_, and it
// is destroyed after logic_.
PatternWindowOnForm::PatternWindowOnForm(QWidget* main_window, SharedState& state, PatternWorkspace& workspace,
                                         UiPort& ui, PatternWindowLinks links)
    : widgets_(std::make_unique<PatternWidgets>(main_window)) {
    if (!links.spot_stage) links.spot_stage = std::make_shared<ProgramSpotStage>();
    logic_ = std::make_unique<PatternWindow>(state, workspace, ui, *widgets_, std::move(links));
    widgets_->connect_handlers(*logic_);
}

std::unique_ptr<PatternWindowOnForm> install_pattern_window(
    QWidget* main_window, SharedState& state, PatternWorkspace& workspace, UiPort& ui, ModeHandovers& handovers,
    PatternWindowLinks links, std::function<void(const QString&, const QString&)> open_vcheck_item) {
    RealTimeSteps& steps = links.real_time_steps;
    // ChangePtoV marks whether `links` brings its own steps; only when it is empty are all the
    // steps replaced with the hand-over ones.
    if (!steps.ChangePtoV) steps = real_time_steps(handovers, ui, std::move(open_vcheck_item));
    auto form = std::make_unique<PatternWindowOnForm>(main_window, state, workspace, ui, std::move(links));
    // Filled after the form is built, since the slots keep a reference to its logic.
    fill_pattern_handovers(handovers, form->logic());
    return form;
}

}  // namespace tavrin
