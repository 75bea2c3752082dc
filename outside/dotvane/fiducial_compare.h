#pragma once
// The comparison both comparators make: align A onto B by A's seed triangles, then
// measure how alike the two extracts are under that alignment.
//
// Meaning of the scores (the `stats` rows of a project are set from their measured
// distributions; bench/new_style prints them for synthetic animals):
//
//   score 1, both comparators: Pearson correlation of the 64 by 64 block means of A
//     and B, A carried onto B by the best alignment, masked blocks (255) of either left
//     out. Range (-1, 1]: 1 only for identical extracts; pairs of one animal lie well
//     above pairs of different animals, which scatter around 0. Exactly -1 means no
//     score: A has no seeds, either extract has no spots, no alignment brings at least
//     3 of A's spots into B's unmasked area, fewer than 64 blocks overlap, or the
//     blocks of either side are flat.
//
//   score 2, stripe comparator only: the spot overlay of the best alignment, the
//     weight (score + 1) of A's spots that land on B's dilated spot map of their type,
//     over the weight of A's spots that land inside B's unmasked area, smoothed by half
//     a mean spot: (hit + w/2) / (total + w), w the mean weight of the counted spots.
//     Range (0, 1): near the dilation proportion for unrelated extracts, near 1 for
//     one animal; an extract with itself scores highest. Exactly 0 means no score (the
//     same conditions as for score 1, except the block conditions).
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
