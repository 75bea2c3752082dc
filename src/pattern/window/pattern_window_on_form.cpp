#include "pattern_window_on_form.h"

#include "pattern/window_logic/program_spot_stage.h"

namespace tavrin {

PatternWindowOnForm::PatternWindowOnForm(QWidget* main_window, SharedState& state, PatternWorkspace& workspace,
                                         UiPort& ui, PatternWindowLinks links)
    : widgets_(std::make_unique<PatternWidgets>(main_window)) {
    if (!links.spot_stage) links.spot_stage = std::make_shared<ProgramSpotStage>();
    logic_ = std::make_unique<PatternWindow>(state, workspace, ui, *widgets_, std::move(links));
    widgets_->connect_handlers(*logic_);
}

}  // namespace tavrin
