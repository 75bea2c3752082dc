#pragma once
// The dilation images of the seed step and their bit maps. An image is a 296 by 296
// grid of pixels (x, y from 1), 1 for black and 0 for white; pixel (x, y) stands for
// extract column x-20, row y-20.
#include "file_layouts.h"
#include "shared/grid.h"

namespace tavrin {

using DilationImage = Grid<Byte>;  // (row y, column x)

struct DilationImages {
    DilationImage top{kDilationSide, kDilationSide, 0};
    DilationImage bot{kDilationSide, kDilationSide, 0};
};

// Bit p = (y-1)*296 + (x-1) is set for every black pixel (x, y), numbered as set_bit
// numbers them (shared/helpers/set_bit.h).
BitMap bit_map_of(const DilationImage& image);
// The inverse, for readers and tests.
DilationImage image_of(const BitMap& map);

}  // namespace tavrin
