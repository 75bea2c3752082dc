#pragma once
// The pattern window put together on the main window: its widgets, its logic and the
// spot stage, owned in one piece by the program.
#include <memory>
#include "pattern/window_logic/pattern_window.h"
#include "pattern_widgets.h"

class QWidget;

namespace tavrin {

class PatternWindowOnForm {
public:
    // `main_window` holds the named controls. Without a spot stage in `links` the
    // program's own (stripes or dots by the pattern) is used.
    PatternWindowOnForm(QWidget* main_window, SharedState& state, PatternWorkspace& workspace, UiPort& ui,
                        PatternWindowLinks links);

    PatternWindow& logic() { return *logic_; }
    PatternWidgets& widgets() { return *widgets_; }

private:
    std::unique_ptr<PatternWidgets> widgets_;
    std::unique_ptr<PatternWindow> logic_;
};

}  // namespace tavrin
