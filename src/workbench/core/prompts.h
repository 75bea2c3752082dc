/*
 * Holds the fixed texts the extraction window shows, step by step from cropping to accepting; as
 * inline constants, each text has a single definition across every file that includes them.
 */
#pragma once
// The prompts of the extraction window's instruction label and its message boxes.
#include <QString>

namespace tavrin::workbench::prompt {
inline const QString crop = QStringLiteral(
    "Crop animal from image by left-click to upper-left and lower-right, or right click to select entire image.");
// The order from tail to nose matters: the pins take the last midline point as the nose, special
// point 1.
inline const QString midline =
    QStringLiteral("Place series of points along dorsal midline, from tail to nose, then click 'Continue'");
inline const QString edges = QStringLiteral("Select 'Left'/'Right' option to add edge points manually.");
inline const QString edge_added = QStringLiteral(
    "Click 'Initial Fit' when edge point positioning completed. Edge points can be removed by double-clicking 'Left' "
    "or 'Right' option.");
inline const QString fit = QStringLiteral("Click 'Fit' to modify model orientation and shape to conform to marked edges.");
inline const QString extract = QStringLiteral(
    "When model has achieved an adequate fit to the animal (may require edge points to be moved) click 'Extract'.");
inline const QString sample = QStringLiteral(
    "Avoiding highlights, sample from the animal dark and light areas, and the background. Move the blue and red lines "
    "off the animal with the scrollbars.");
// Left and right match the brush's disc and its rub-out square.
inline const QString paint =
    QStringLiteral("Select brush size and colour, then left-click to paint and right click to rub out.");
inline const QString show_mask = QStringLiteral("Click 'Show Mask' to view effects of sampling/painting.");
inline const QString extracted = QStringLiteral(
    "Refit/extract to fix bad extract shape. Remove highlights by painting (on mask or photo) or further sampling and "
    "re-extract. On completion click 'OK'.");
inline const QString mask_shown = QStringLiteral(
    "Draw with right button down to fully enclose highlights on dark areas, left-click to fill them. Re-extract");
inline const QString place_midline = QStringLiteral("please place midline");
inline const QString sample_shades = QStringLiteral("please sample shades");
}  // namespace tavrin::workbench::prompt
