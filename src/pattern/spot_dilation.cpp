/*
 * Turns the counted spots into filled discs on two binary images. The disc radius is chosen so
 * that v discs together cover the given share of the 256 by 256 grid. dilation_radius solves
 * v·pi·r² = 65536·proportion for r. dilate_spots then paints each spot with paint_disc onto the
 * top image, the bottom image or both, according to its type.
 */
#include "spot_dilation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavrin {

double dilation_radius(double dilate_proportion, int v) {
    // The negated test also turns away a NaN proportion. Example: proportion 0.5 and v 100 give
    // sqrt(32768 / 314.16) ≈ 10.2.
    if (v <= 0 || !(dilate_proportion > 0)) return 0;
    return std::sqrt(65536.0 * dilate_proportion / (double(v) * 3.14159265358979));
}

namespace {

void paint_disc(DilationImage& image, double cx, double cy, double radius) {
    const double r2 = radius * radius;
    // The bounding box is clipped to 1..kDilationSide, so a disc near the edge paints only its
    // part inside the image.
    const int y0 = std::max(1, int(std::floor(cy - radius))), y1 = std::min(kDilationSide, int(std::ceil(cy + radius)));
    const int x0 = std::max(1, int(std::floor(cx - radius))), x1 = std::min(kDilationSide, int(std::ceil(cx + radius)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy <= r2) image(y, x) = 1;
        }
}

}  // namespace

DilationImages dilate_spots(const SpotTable& spots, int v, double radius) {
    DilationImages images;
    // A zero or NaN radius returns the images unpainted.
    if (!(radius > 0)) return images;
    // Clamping keeps the loop to rows the table has found.
    v = std::clamp(v, 0, spots.spot_count);
    for (int k = 1; k <= v; ++k) {
        const Spot& s = spots[k];
        const double cx = double(s.col) + kDilationBorder, cy = double(s.row) + kDilationBorder;
        if (s.type <= 2) paint_disc(images.top, cx, cy, radius);
        if (s.type >= 2) paint_disc(images.bot, cx, cy, radius);
    }
    return images;
}

}  // namespace tavrin
