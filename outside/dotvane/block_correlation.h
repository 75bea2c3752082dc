#pragma once
// Correlation of the 64 by 64 block means of A and B with A carried onto B by a
// transform. Each unmasked block of A is compared with B's block means interpolated
// (bilinearly) at the block centre's image; a block whose image lies outside the centres
// of B's outermost blocks or
// touches a masked block of B is left out.
#include "outside/dotvane/fiducial_layout.h"
#include "outside/dotvane/similarity.h"

namespace tavrin::fiducial {

// Fewer block pairs than this: nothing to compare.
inline constexpr int kMinBlockPairs = 64;

struct BlockCorrelation {
    double r = -1;       // Pearson correlation, in (-1, 1] when valid
    int pairs = 0;       // blocks compared
    bool valid = false;  // false: too few blocks overlap, or either side is flat
};

// `stride` 2 takes every other block row and column of A (a quarter of the work), for
// ranking alignments; the score itself uses stride 1. The least overlap shrinks alike.
BlockCorrelation block_correlation(const ExtractView& a, const ExtractView& b, const Similarity& t, int stride = 1);

}  // namespace tavrin::fiducial
