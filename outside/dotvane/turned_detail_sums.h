#pragma once
// The sums of the detail correlation (zoom_search.h) under a general map (a turn, or a
// zoom down the body): A's block centres carried onto B, B read bilinearly, the blocks
// masked on either side left out.
#include "outside/dotvane/affine.h"
#include "outside/dotvane/detail_store.h"

namespace tavrin::fiducial {

struct DetailSums {
    double x = 0, y = 0, xx = 0, yy = 0, xy = 0;
    int n = 0;
};

// Every `stride`-th block row and column of A. Each column of A is summed in float, rows
// in order, and the columns' sums are added in double, columns in order: the outcome is
// the same on every processor.
DetailSums turned_detail_sums(const Detail& a, const Detail& b, const Affine& t, int stride);

}  // namespace tavrin::fiducial
