#pragma once
// Pixel drawing on images, exact and without smoothing, so that the colours the scans
// and the extract read back are the colours drawn.
#include <QImage>
#include <QRect>

namespace tavrin::workbench::raster {

bool inside(const QImage& img, int x, int y);
void set_pixel(QImage& img, int x, int y, QRgb c);
// Every pixel of a one-pixel line (Bresenham), both ends included; `width` 2 adds the
// pixel to the right and below each, for the two-pixel mask lines.
template <class Plot>
void for_line(int x0, int y0, int x1, int y1, Plot plot) {
    const int dx = x1 > x0 ? x1 - x0 : x0 - x1, sx = x0 < x1 ? 1 : -1;
    const int dy = -(y1 > y0 ? y1 - y0 : y0 - y1), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        plot(x0, y0);
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}
void line(QImage& img, int x0, int y0, int x1, int y1, QRgb c, int width = 1);
// Pixels whose centre lies within `radius` of (cx, cy).
template <class Plot>
void for_disc(int cx, int cy, int radius, Plot plot) {
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (dx * dx + dy * dy <= radius * radius) plot(cx + dx, cy + dy);
}
void fill_circle(QImage& img, int cx, int cy, int radius, QRgb c);

}  // namespace tavrin::workbench::raster
