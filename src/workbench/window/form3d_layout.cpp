/*
 * Works out the extraction window's geometry from the screen size and the width of the button
 * captions in the application's font. row_controls() gives the row's order to both
 * form3d_row_widths() and the form's row_ list, so the two stay index-aligned. flow_row() wraps
 * those widths into rows, and form3d_layout() derives the photo top, box, preview and prompt from
 * the number of rows.
 */
#include "form3d_layout.h"

#include <QApplication>
#include <QFontMetrics>
#include <algorithm>
#include "workbench/core/workbench_session.h"

namespace tavrin::workbench {

const std::vector<RowControl>& row_controls() {
    static const std::vector<RowControl> row = {
        {"txtAngle", {"65"}},          {"CmdRetrieve", {"Retrieve"}},
        {"CmdSample", {"Sample"}},     {"CmdInitFit", {"Continue", "Initial Fit"}},
        {"CmdFit", {"Fit"}},           {"cmdExtract", {"Extract"}},
        {"cmdOK", {"OK"}},             {"chkTagged", {"tagged?"}},
        {"CmdToggleMask", {"Show Mask", "Hide Mask"}},
        {"CmdToggleControls", {"Hide Pins", "Show Pins"}},
        {"CmdToggleModel", {"Hide Model", "Show Model"}},
        {"OptionTop", {"right"}},      {"OptionBot", {"left"}},
        {"CmdUndo", {"Undo"}},         {"chkLockPitch", {"lock pitch"}},
        {"cmdScrap", {"Scrap"}},
    };
    return row;
}

std::vector<int> form3d_row_widths() {
    const QFontMetrics fm(QApplication::font());
    std::vector<int> widths;
    for (const RowControl& c : row_controls()) {
        const QString name = QString::fromLatin1(c.name);
        int text = 0;
        // Each control is as wide as its widest caption, so a toggle that changes its text never
        // needs the row laid out again.
        for (const char* cap : c.captions) text = std::max(text, fm.horizontalAdvance(QString::fromLatin1(cap)));
        if (name == QLatin1String("txtAngle"))
            widths.push_back(std::max(40, text + 16));
        else if (name.startsWith(QLatin1String("chk")) || name.startsWith(QLatin1String("Option")))
            widths.push_back(text + 30);  // the box or circle before the text
        else
            widths.push_back(std::max(44, text + 22));
    }
    return widths;
}

QSize form3d_box_size(QSize screen) { return form3d_layout(screen, form3d_row_widths()).box; }


std::vector<QRect> flow_row(const std::vector<int>& widths, int width) {
    std::vector<QRect> out;
    int x = 4, y = 2;
    for (int w : widths) {
        // A control that would cross the right margin starts a new row unless it is first on its
        // row. With widths 100 and 100 and a width of 180, the first goes at (4, 2); the second
        // would end at 208, past 176, so it goes to (4, 30).
        if (x > 4 && x + w > width - 4) x = 4, y += kRowHeight;
        out.emplace_back(x, y, w, kRowHeight - 4);
        x += w + 4;
    }
    return out;
}

int row_count(const std::vector<QRect>& places) {
    int rows = 0;
    // A place's row comes from its top: a top of 30 gives (30 - 2) / 28 + 1 = 2 rows.
    for (const QRect& r : places) rows = std::max(rows, (r.top() - 2) / kRowHeight + 1);
    return std::max(rows, 1);
}

Form3DLayout form3d_layout(QSize screen, const std::vector<int>& row_widths) {
    Form3DLayout l;
    const int width = std::max(screen.width(), 320);
    const int height = std::max(screen.height() - kFrameAllowance, 240);
    l.photo_top = row_count(flow_row(row_widths, width)) * kRowHeight + 4;

    // The sizing rule's box, then as much of it as leaves the preview column beside it
    // (at half scale at the least) and the prompt below it on the screen.
    QSize box = picture_box_size(screen);
    const int full_column = kPreviewSide + 2 * kGap;
    const int half_column = (kPreviewSide + 1) / 2 + 2 * kGap;
    int box_w = box.width();
    // The photo gives up width only when the full-size preview column does not fit beside it, and
    // then only down to what a half-size column leaves.
    if (width - box_w < full_column) box_w = std::min(box_w, width - half_column);
    // The height left under the row and above the prompt also limits the box, at a ratio of 3:2.
    // For example, 600 pixels of height allows a width of 900.
    box_w = std::min(box_w, (height - l.photo_top - kPromptHeight) * 3 / 2);
    box_w = std::max(box_w, 150);
    // The height is worked out again only when the width changed, so a box that was not narrowed
    // keeps its own height.
    if (box_w != box.width()) box = QSize(box_w, box_w * 2 / 3);
    l.box = box;

    const int column = width - box.width() - 2 * kGap;
    l.preview_scale = std::clamp(double(column) / kPreviewSide, 0.5, 1.0);
    const int side = int(kPreviewSide * l.preview_scale);
    l.preview = QRect(box.width() + kGap, l.photo_top, side, side);
    l.prompt = QRect(0, l.photo_top + box.height(), width, kPromptHeight);
    // The window ends 4 pixels below the prompt, but never goes past the screen height less the
    // frame allowance.
    l.window = QSize(width, std::min(height, l.prompt.bottom() + 1 + 4));
    return l;
}

}  // namespace tavrin::workbench
