#pragma once
// The part of the extract where skeleton points and stripe spots may lie: rows and
// columns b+1 .. n-b (b = border width), and there only the usable cells, those far
// enough from a masked edge and not masked themselves.
#include "shared/grid.h"
#include "shared/numeric_types.h"

namespace tavrin {

struct AnalysisArea {
    const Grid<Single>& distance_map;   // distance from the nearest masked edge, 100 = far
    const Grid<Integer>& extract_mask;  // -1 = masked
    int border = 12;

    int size() const { return distance_map.rows(); }
    int first() const { return border + 1; }
    int last() const { return size() - border; }
    bool usable(int r, int c) const {
        return distance_map(r, c) > Single(border) && extract_mask(r, c) == 0;
    }
};

}  // namespace tavrin
