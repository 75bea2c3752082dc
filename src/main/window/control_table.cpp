/*
 * Builds, on the first request, the ordered list of every main-window control, and hands out that
 * same list from then on. The list is put together from three pieces: a literal block for the
 * set-up panel, the extract area and the start of the review area; eight generated library
 * thumbnails; then the last review controls and the two always-present ones. Order is the
 * contract. A control that names a container comes after that container, so creating controls
 * front to back finds each container already made.
 */
#include "control_table.h"

namespace tavrin {

namespace {

using K = ControlKind;

// The thumbnails must follow picLibImage(0) and come before the rest list. That is why the literal
// block stops just after picLoadLibImage, and the loop and the insert below finish the table.
std::vector<ControlSpec> build_table() {
    // Each entry is name, kind, design caption, design place as left, top, width, height, and
    // container. {} leaves the container empty, meaning the window itself. A named container must
    // match an earlier entry's name exactly, "(0)" included.
    std::vector<ControlSpec> t = {
        // Set-up panel
        {"lblDatabase", K::Label, "path to database:", {8, 8, 129, 17}, {}},
        {"txtDatabase", K::TextBox, "", {144, 8, 369, 16}, {}},
        {"cmdBrowse", K::Button, "browse", {520, 8, 65, 17}, {}},
        {"lblFoldersPath", K::Label, "data files folder:", {8, 32, 145, 16}, {}},
        {"txtFoldersPath", K::TextBox, "", {144, 32, 369, 16}, {}},
        {"lblNewpics", K::Label, "newpics folder:", {8, 56, 161, 16}, {}},
        {"txtNewpics", K::TextBox, "", {144, 56, 369, 16}, {}},
        {"optInField", K::Option, "real-time ident.", {8, 88, 97, 17}, {}},
        {"optBatchExtract", K::Option, "batch extract", {8, 118, 97, 17}, {}},
        {"optBatchCompare", K::Option, "batch compare", {8, 148, 97, 17}, {}},
        {"txtNumPend", K::TextBox, "200", {112, 144, 33, 24}, {}},
        {"optVcheck", K::Option, "visual confirm", {8, 178, 97, 17}, {}},
        {"optTest", K::Option, "test", {8, 208, 41, 24}, {}},
        {"chkPreviousTest", K::CheckBox, "last test result", {64, 208, 89, 24}, {}},
        {"chkMultiCore", K::CheckBox, "use multiple cores", {8, 248, 105, 17}, {}},
        {"cmbAspect", K::DropDown, "", {120, 244, 89, 24}, {}},
        {"cmbSide", K::DropDown, "", {216, 244, 40, 24}, {}},
        {"chkStan", K::CheckBox, "standardise", {8, 278, 81, 17}, {}},
        {"txtPm", K::TextBox, ".0005", {96, 277, 33, 19}, {}},
        {"lblPm", K::Label, "P(m) prior", {136, 280, 49, 12}, {}},
        {"chkCrop", K::CheckBox, "show crop", {8, 306, 81, 17}, {}},
        {"chkComb", K::CheckBox, "combine", {96, 306, 65, 17}, {}},
        {"cmdStart", K::Button, "Start", {24, 344, 89, 24}, {}},

        // Extract area
        {"picExtract", K::PictureBox, "", {184, 40, 260, 260}, {}},
        {"picProcess", K::PictureBox, "", {456, 40, 265, 265}, {}},
        {"picShapes", K::PictureBox, "", {728, 40, 265, 265}, {}},
        {"lblNumberSpots", K::Label, "", {184, 12, 65, 17}, {}},
        {"hscLimitSpots", K::HScroll, "", {184, 24, 105, 17}, {}},
        {"cmdSeed", K::Button, "place seeds", {296, 24, 73, 17}, {}},
        {"lblNumberSeeds", K::Label, "", {368, 8, 57, 17}, {}},
        {"cmdToggleSpots", K::Button, "Hide spots", {376, 24, 73, 17}, {}},
        {"txtDet", K::TextBox, "5000", {360, 0, 41, 19}, {}},
        {"txtDist", K::TextBox, "100", {408, 0, 41, 19}, {}},
        {"lblFilter", K::Label, "filter", {464, 8, 41, 17}, {}},
        {"hscFilter", K::HScroll, "", {504, 8, 217, 17}, {}},
        {"hscAvgDepth", K::HScroll, "", {728, 24, 265, 17}, {}},
        {"lblExtract", K::Label, "", {184, 296, 257, 33}, {}},
        {"lblPic2", K::Label, "low theshold", {456, 304, 177, 17}, {}},
        {"lblPic3", K::Label, "high threshold", {736, 304, 137, 17}, {}},
        {"cmdSaveExtract", K::Button, "Save extract", {896, 304, 97, 25}, {}},
        {"picDilate_top", K::PictureBox, "", {368, 384, 305, 281}, {}},
        {"picDilate_bot", K::PictureBox, "", {696, 384, 297, 281}, {}},

        // Review area
        {"lblWhichExtract", K::Label, "", {24, 352, 377, 17}, {}},
        {"cmdMoreLibPics", K::Button, "more lib pics", {288, 344, 105, 24}, {}},
        {"cmdSetupChoice", K::Button, "Next extract", {408, 344, 97, 24}, {}},
        {"vscPendList", K::VScroll, "", {8, 368, 17, 329}, {}},
        {"picPendImage", K::PictureBox, "", {24, 368, 481, 329}, {}},
        {"picLoadPendImage", K::PictureBox, "", {8, 8, 225, 153}, "picPendImage"},
        {"cmdSkip", K::Button, "skip", {192, 272, 49, 33}, "picPendImage"},
        {"cmdContinue", K::Button, "", {256, 272, 185, 49}, "picPendImage"},
        {"lblPendImage", K::Label, "", {24, 696, 481, 17}, {}},
        {"lblProgress", K::Label, "", {512, 336, 417, 17}, {}},
        {"ProgressBar1", K::PictureBox, "", {512, 352, 433, 17}, {}},
        {"ProgressBar2", K::PictureBox, "", {0, 0, 425, 17}, "ProgressBar1"},
        {"cmdMatch", K::Button, "Match", {952, 336, 57, 33}, {}},
        {"picLibImage(0)", K::PictureBox, "", {512, 368, 481, 329}, {}},
        {"picLoadLibImage", K::PictureBox, "", {8, 8, 209, 137}, "picLibImage(0)"},
    };
    // i runs from 1 to 8, giving picLibImage(1) to picLibImage(8). That is eight entries with no
    // container, all sharing one design place, each named with the same "(n)" pattern as index 0.
    for (int i = 1; i <= 8; ++i) {
        t.push_back({QStringLiteral("picLibImage(%1)").arg(i), K::PictureBox, "", {128, 336, 48, 32}, {}});
    }
    // This is a separate list because the loop has to run between the two literal blocks to keep
    // the creation order.
    const std::vector<ControlSpec> rest = {
        {"vscAnimList", K::VScroll, "", {992, 384, 17, 313}, {}},
        {"lblLibImage", K::Label, "", {512, 696, 401, 17}, {}},
        {"cmdMoveOn", K::PictureButton, "", {1000, 40, 41, 25}, {}},
        {"cmdMoveBack", K::PictureButton, "", {1000, 72, 41, 25}, {}},

        // Always present
        {"lblTitle", K::Label, "", {264, 104, 633, 273}, {}},
        {"Data1", K::DataControl, "", {1152, 8, 97, 25}, {}},
    };
    // It is appended after the thumbnails, so lblTitle and Data1 end the table.
    t.insert(t.end(), rest.begin(), rest.end());
    return t;
}

}  // namespace

const std::vector<ControlSpec>& main_window_controls() {
    // A function-local static is built once on the first call, with initialisation that C++ makes
    // thread-safe. Each call returns it by reference, so a reference a caller keeps stays valid
    // for the rest of the program.
    static const std::vector<ControlSpec> table = build_table();
    return table;
}

}  // namespace tavrin
