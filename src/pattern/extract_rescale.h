#pragma once
// Stretching the working extract to the grey range 0..254 before detrending.
#include "shared/grid.h"

namespace tavrin {

// Minimum and maximum are taken over all cells, starting from 255 and 0 (the grey
// range of an extract); every cell becomes (v - min) * 254 / (max - min). A flat grid
// (max = min) has nothing to stretch and becomes 0 everywhere.
void rescale_to_0_254(Grid<double>& g);

}  // namespace tavrin
