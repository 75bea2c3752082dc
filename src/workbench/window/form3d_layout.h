#pragma once
// Where the extraction window puts its parts on a screen of a given size: the button
// row (wrapped onto further rows when the window is narrower than the row), the photo
// boxes at the sizing rule's size, the extract preview in a column beside the photo
// (the photo gives up width on narrow screens so that nothing lies over it), and the
// prompt below the photo.
#include <QRect>
#include <QSize>
#include <vector>

namespace tavrin::workbench {

inline constexpr int kRowHeight = 28;
inline constexpr int kPromptHeight = 40;
inline constexpr int kPreviewSide = 257;  // PictureCell at full scale
inline constexpr int kGap = 6;
// Height a window manager's frame and title take from the screen.
inline constexpr int kFrameAllowance = 32;

// The button row, left to right, with every caption each control can show.
struct RowControl {
    const char* name;
    std::vector<const char*> captions;
};
const std::vector<RowControl>& row_controls();
// Widths of the button row's controls, left to right, for the application's font.
std::vector<int> form3d_row_widths();
// The photo boxes' size for the extraction window on a screen of `screen` pixels.
QSize form3d_box_size(QSize screen);

// The button row's places for controls of these widths, in order, wrapped at `width`.
std::vector<QRect> flow_row(const std::vector<int>& widths, int width);
// Rows the flow needs.
int row_count(const std::vector<QRect>& places);

struct Form3DLayout {
    QSize window;     // the window's size on this screen
    int photo_top = 0;
    QSize box;        // the photo boxes
    QRect preview;    // PictureCell, beside the photo
    double preview_scale = 1;
    QRect prompt;     // LabInstruct
};

// `screen` in pixels; `row_widths` the widths of the button row's controls.
Form3DLayout form3d_layout(QSize screen, const std::vector<int>& row_widths);

}  // namespace tavrin::workbench
