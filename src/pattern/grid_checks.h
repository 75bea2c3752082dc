#pragma once
// Size checks for the fixed 256 by 256 grids the pattern routines work on.
#include <stdexcept>
#include <string>
#include "shared/grid.h"

namespace tavrin {

template <class T>
void require_full_grid(const Grid<T>& g, const char* what) {
    if (g.rows() != kGridSize || g.cols() != kGridSize)
        throw std::invalid_argument(std::string(what) + " must be a 256 by 256 grid");
}

// Makes an empty grid 256 by 256; a grid of another non-empty size is a caller error.
template <class T>
void ensure_full_grid(Grid<T>& g, const char* what, T init = T{}) {
    if (g.empty()) g = Grid<T>(kGridSize, kGridSize, init);
    require_full_grid(g, what);
}

}  // namespace tavrin
