/*
 * Draws onto a QImage with bounds checks: every pixel passes through set_pixel, which drops pixels
 * outside the image, so lines and discs may run off its edges without harm to the image.
 */
#include "raster.h"

namespace tavrin::workbench::raster {

bool inside(const QImage& img, int x, int y) { return x >= 0 && y >= 0 && x < img.width() && y < img.height(); }

void set_pixel(QImage& img, int x, int y, QRgb c) {
    if (inside(img, x, y)) img.setPixel(x, y, c);
}

void line(QImage& img, int x0, int y0, int x1, int y1, QRgb c, int width) {
    for_line(x0, y0, x1, y1, [&](int x, int y) {
        set_pixel(img, x, y, c);
        if (width > 1) {
            set_pixel(img, x + 1, y, c);
            set_pixel(img, x, y + 1, c);
            set_pixel(img, x + 1, y + 1, c);
        }
    });
}

void fill_circle(QImage& img, int cx, int cy, int radius, QRgb c) {
    for_disc(cx, cy, radius, [&](int x, int y) { set_pixel(img, x, y, c); });
}

}  // namespace tavrin::workbench::raster
