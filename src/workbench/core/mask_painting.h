#pragma once
// Hand corrections of the photo and the class mask: paint discs and rub-out squares
// on the photo, boundary lines and a bounded flood fill on the mask, and one level of
// undo kept in memory.
#include <QImage>
#include <optional>
#include "photo_canvas.h"

namespace tavrin::workbench {

struct Brush {
    int disc_radius;  // left strokes
    int square_side;  // right strokes (rub out)
};
// "Large brush" (0) and "Detail" (1).
Brush brush_for(int option);

// A disc of the brush's radius in `colour`, in the photo's current drawing target.
void paint_disc(PhotoCanvas& photo, double x, double y, const Brush& brush, QRgb colour);
// The square of the brush's side centred on (x, y), copied from the stored crop.
void rub_out(PhotoCanvas& photo, const QImage& erase_store, double x, double y, const Brush& brush);

// Flood fill of the class mask with the dark class from (col, row), depth first over
// the nine pixels of each visited one (rows above first), at most 1000 visits; every
// pixel it sets is also painted `photo_colour` in the photo's persistent image.
// Returns the number of visits.
int fill_dark(QImage& mask, PhotoCanvas& photo, int col, int row, QRgb photo_colour);

// A two-pixel line on the mask in the dark class and on the photo's persistent image in
// `photo_colour`.
void mask_line(QImage& mask, PhotoCanvas& photo, QPoint from_mask, QPoint from_photo, QPoint to, QRgb photo_colour);

// The state before the last stroke or mask click.
struct UndoSnapshot {
    QImage photo;
    QImage mask;
};

}  // namespace tavrin::workbench
