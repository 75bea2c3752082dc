#pragma once
// The dilation images: every counted spot becomes a black disc whose radius makes the
// v discs cover `dilate_proportion` of the 256 by 256 grid.
#include "bit_map.h"
#include <cstddef>  // before spot_table.h, which uses size_t
#include "shared/spot_table.h"

namespace tavrin {

// sqrt(65536 * proportion / (v * pi)); 0 when v or the proportion is not positive.
double dilation_radius(double dilate_proportion, int v);

// Spots of type at most 2 go on the top image, at least 2 on the bottom one (type 2 on
// both). Pixel (x, y) is black when its distance from (column+20, row+20) is at most
// the radius; a radius of 0 paints nothing.
DilationImages dilate_spots(const SpotTable& spots, int v, double radius);

}  // namespace tavrin
