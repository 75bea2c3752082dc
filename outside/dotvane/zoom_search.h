#pragma once
// Alignment of striped extracts on the detail of their block means
// (shared/block_detail.h), and the correlation of those details.
//
// Field sightings of one striped animal differ by more than the seed triangles and the
// block proposals follow: the box around the flank is chosen afresh each time and
// stretched to a square, so the stripes are zoomed across the body by more than a
// similarity within the limits allows. A's detail is zoomed by each of a few such zooms, and
// the shift of each zoom is read from the peak of its cross-correlation with B's
// detail (Fourier transforms); the correlation of the details under the best of
// those, within the shift limit, is the outcome.
#include "outside/dotvane/affine.h"
#include "outside/dotvane/fiducial_layout.h"
#include "outside/dotvane/seed_alignment.h"

namespace tavrin::fiducial {

struct DetailCorrelation {
    double r = -1;
    bool valid = false;  // false: too little overlap, or either detail is flat
};

// Pearson correlation of the details of A and B, A's block centres carried onto B by
// `t`, B interpolated bilinearly, blocks masked on either side left out; at least
// `min_pairs` blocks must meet. `stride` 2 takes every other block row and column of A
// (a quarter of the work, and of the least overlap), for weighing alignments.
DetailCorrelation detail_correlation(const ExtractView& a, const ExtractView& b, const Affine& t, int min_pairs,
                                     int stride = 1);

struct ZoomAlignment {
    Affine transform;
    DetailCorrelation correlation;  // the quick one (stride 2), that chose the alignment
    DetailCorrelation full;         // every block, under the chosen alignment
};

// The best alignment over the zoom grid, with its shift refined by a half-block step.
ZoomAlignment zoom_search(const ExtractView& a, const ExtractView& b, const AlignmentLimits& limits);

// Blocks that must meet for a zoom alignment: a quarter of the grid, so that a small
// corner that happens to agree cannot win.
inline constexpr int kMinZoomPairs = kBlockMeans / 4;

}  // namespace tavrin::fiducial
