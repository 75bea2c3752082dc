#pragma once
// The pattern window put together on the main window: its widgets, its logic and the
// spot stage, owned in one piece by the program.
#include <memory>
#include "pattern/window_logic/pattern_window.h"
#include "shared/mode_handovers.h"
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

// The whole pattern window for the program: built on the main window's controls, its
// real-time steps taken from the hand-overs (unless `links` brings its own) and the
// hand-over slots edge_distance_map and show_extract filled. `open_vcheck_item` is the
// review's (q_vcheck_item with "pID" or "pCell", vcheck_calls = 0). The result must
// outlive the hand-overs' use.
std::unique_ptr<PatternWindowOnForm> install_pattern_window(
    QWidget* main_window, SharedState& state, PatternWorkspace& workspace, UiPort& ui, ModeHandovers& handovers,
    PatternWindowLinks links, std::function<void(const QString&, const QString&)> open_vcheck_item);

}  // namespace tavrin
