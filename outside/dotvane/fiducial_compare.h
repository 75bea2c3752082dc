#pragma once
// The comparison both comparators make: align A onto B, then measure how alike the
// two extracts are under that alignment.
//
// Alignment: A's seed triangles propose transforms close to identity, and the shifts
// that A's seed vertices vote for are proposals too (seed_alignment.h); the spot
// overlay on B's dilation maps ranks them. For dots a clear lead in overlay settles it.
// Otherwise, and always for stripes, the best overlay is weighed against the strongest
// alignment the block means propose themselves (the peak of their cross-correlation,
// after the turn and zoom between their spectra where both have a clear direction;
// shift_correlation.h) by a quick block correlation. For dots, where the chosen
// alignment already agrees somewhat, it is refitted on the spot pairs it brings
// together and settled by a small search on the block correlation. Stripes are also
// aligned by a zoom search across the body on the detail of the block means
// (zoom_search.h); the seed alignment is refined as above only where its detail
// correlation beats the zoom's, and the better of the two is taken.
//
// Meaning of the scores (the `stats` rows of a project are set from their measured
// distributions; bench/new_style prints them for synthetic animals, bench/real_flanks
// for a folder of real extracts):
//
//   score 1, dots: Pearson correlation of the 64 by 64 block means of A and B, A
//     carried onto B by the chosen alignment, blocks masked (255) on either side left
//     out. On synthetic animals pairs of one animal score about 0.94 (sd 0.02), pairs of
//     different animals about 0.1 (sd 0.06, rarely above 0.4).
//   score 1, stripes: the same correlation taken on the detail of the block means
//     (each block less the mean of its neighbourhood, clipped; shared/block_detail.h),
//     so that light, shade and the broad band of any periodic stripe pattern do not make
//     two animals alike. On synthetic stripes one animal scores about 0.87 (sd 0.2; about
//     10 % of pairs, turned and zoomed the most, stay unaligned and score like unrelated
//     ones), different animals about 0.16 (sd 0.05); on real flank photographs (flanks-dev)
//     about 0.16 against 0.13, which ranks the right animal first for about one query in
//     ten.
//   Range (-1, 1]: 1 only for an extract with itself. Exactly -1 means no score: A has
//     no usable seed triangle, either extract has no spots, no alignment brings at
//     least 3 of A's spots into B's unmasked area, fewer than 64 blocks overlap, or the
//     blocks of either side are flat.
//
//   score 2, stripe comparator only: the spot overlay of the chosen alignment, the
//     weight (score + 1) of A's spots that land on B's dilated spot map of their type,
//     over the weight of A's spots that land inside B's unmasked area, smoothed by half
//     a mean spot: (hit + w/2) / (total + w), w the mean weight of the counted spots.
//     Range (0, 1): about the dilation proportion plus the clustering of stripe spots
//     for unrelated extracts (0.24, sd 0.09, on synthetic stripes), higher for one
//     animal (0.43, sd 0.14); an extract with itself scores highest. Stripe ends and
//     forks repeat poorly, so score 2 separates animals much less well than score 1; on
//     real photographs, where the stripe stage also finds ends in the fur, hardly at all.
//     Exactly 0 means no score (the same conditions as for score 1, except the block
//     conditions).
#include "outside/dotvane/seed_alignment.h"

namespace tavrin::fiducial {

inline constexpr double kNoCorrelation = -1.0;
inline constexpr double kNoOverlay = 0.0;

struct FiducialScores {
    double correlation = kNoCorrelation;  // score 1
    double overlay = kNoOverlay;          // score 2
    Alignment alignment;
};

FiducialScores compare_fiducial(const ExtractView& a, const ExtractView& b, const AlignmentLimits& limits = {});

}  // namespace tavrin::fiducial
