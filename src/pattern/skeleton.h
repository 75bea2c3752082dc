#pragma once
// Thinning of the binary stripe image to one-cell-wide centre lines, and the analysis
// of that skeleton: its end points and junctions, pruning of free branches, and
// dropping of junctions with too little skeleton around them.
// Binary images hold 1 for a stripe cell, 0 elsewhere.
#include "analysis_area.h"
#include "shared/grid.h"
#include "shared/numeric_types.h"

namespace tavrin {

struct SkeletonPoints {
    Grid<Byte> end_points;  // 1 = end point (exactly one skeleton neighbour)
    Grid<Byte> junctions;   // 1 = junction (three or more skeleton neighbours)
};

// Rounds of four directional sub-passes (from above, below, left, right) until a
// round deletes nothing. The outermost rows and columns never change.
void thin_binary_image(Grid<Byte>& image);

// End points and junctions among the usable cells of the analysis window.
SkeletonPoints mark_ends_and_junctions(const Grid<Byte>& image, const AnalysisArea& area);

// Deletes every branch that starts at a marked end point; junctions stop the deletion.
void prune_free_ends(Grid<Byte>& image, const SkeletonPoints& points, const AnalysisArea& area);

// Unmarks junctions with fewer than 7 skeleton cells in their 5 by 5 block.
void drop_weak_junctions(const Grid<Byte>& image, SkeletonPoints& points, const AnalysisArea& area);

}  // namespace tavrin
