#pragma once
// Every control of the main window with its kind, design caption, design place (in
// pixels, relative to its container) and container. The window is built from this
// table; the start-up layout then moves and resizes the controls it names.
#include <QString>
#include <vector>

namespace tavrin {

enum class ControlKind {
    Label,
    TextBox,
    Button,
    PictureButton,
    Option,
    CheckBox,
    DropDown,
    HScroll,
    VScroll,
    PictureBox,
    DataControl,
};

struct Place {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
    bool operator==(const Place&) const = default;
};

struct ControlSpec {
    QString name;
    ControlKind kind;
    QString caption;
    Place place;
    QString container;  // empty: the window itself
};

// In creation order; a container comes before what it holds.
const std::vector<ControlSpec>& main_window_controls();

// The window's own caption.
inline const char* kMainWindowCaption = "Sorvanta V1.21";

}  // namespace tavrin
