/*
 * Applies the operator's brush strokes, mask lines and flood fills to the photo canvas and the
 * class mask through the raster and canvas helpers.
 */
#include "mask_painting.h"

#include <array>
#include <vector>
#include "colours.h"
#include "raster.h"
#include "rounding.h"

namespace tavrin::workbench {

// Option 1 gives the detail brush; any other value gives the large one.
Brush brush_for(int option) { return option == 1 ? Brush{3, 6} : Brush{16, 34}; }

void paint_disc(PhotoCanvas& photo, double x, double y, const Brush& brush, QRgb colour) {
    photo.fill_circle(int(round_even(x)), int(round_even(y)), brush.disc_radius, colour);
}

void rub_out(PhotoCanvas& photo, const QImage& erase_store, double x, double y, const Brush& brush) {
    // The corner of the square centred on the point: side 6 at x = 100 gives left 97.
    const int left = int(round_even(x - brush.square_side / 2.0)), top = int(round_even(y - brush.square_side / 2.0));
    photo.copy_rect(erase_store, left, top, brush.square_side);
}

int fill_dark(QImage& mask, PhotoCanvas& photo, int col, int row, QRgb photo_colour) {
    constexpr int kMaxVisits = 1000;
    // Each frame is a pixel and which of its nine neighbours it tries next.
    struct Frame {
        int c, r, next;
    };
    int visits = 1;
    std::vector<Frame> stack{{col, row, 0}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        // Once past the limit, every remaining frame is popped without further work.
        if (visits > kMaxVisits || f.next == 9) {
            stack.pop_back();
            continue;
        }
        // next 0 .. 8 walks the column and row offsets from -1 to 1, row by row; next 4 is the
        // pixel itself.
        const int c = f.c - 1 + f.next % 3, r = f.r - 1 + f.next / 3;
        ++f.next;
        // Points off the mask read as not dark and cannot be set: they are visited
        // again each time and use up the limit.
        if (raster::inside(mask, c, r) && same_rgb(mask.pixel(c, r), colour::dark_class)) continue;
        if (raster::inside(mask, c, r)) {
            mask.setPixel(c, r, colour::dark_class);
            photo.plot_persistent(c, r, photo_colour);
        }
        // Each push counts as a visit, off-mask points included.
        ++visits;
        stack.push_back({c, r, 0});
    }
    return visits;
}

void mask_line(QImage& mask, PhotoCanvas& photo, QPoint from_mask, QPoint from_photo, QPoint to, QRgb photo_colour) {
    raster::line(mask, from_mask.x(), from_mask.y(), to.x(), to.y(), colour::dark_class, 2);
    raster::for_line(from_photo.x(), from_photo.y(), to.x(), to.y(), [&](int x, int y) {
        photo.plot_persistent(x, y, photo_colour);
        photo.plot_persistent(x + 1, y, photo_colour);
        photo.plot_persistent(x, y + 1, photo_colour);
        photo.plot_persistent(x + 1, y + 1, photo_colour);
    });
}

}  // namespace tavrin::workbench
