#pragma once
// Alignments of A onto B read from the block means themselves, found for every shift
// at once as the cross-correlation of the two mean-free block-mean images by Fourier
// transforms. Seed triangles place an alignment by a few spots; on stripes those spots
// (ends and forks) repeat poorly, while the block pattern itself repeats well.
//
// A turn or zoom between the sightings smears the shift peak (a few degrees move the
// grid's edges by a stripe width), so where both spectra have a dominant direction
// (stripes), the turn and zoom between those directions and their mean frequencies
// give one more proposal: A is turned and zoomed by them first, then shifted.
#include <array>
#include "outside/dotvane/fiducial_layout.h"
#include "outside/dotvane/seed_alignment.h"
#include "outside/dotvane/similarity.h"

namespace tavrin::fiducial {

struct BlockProposal {
    Similarity transform;
    double strength = 0;  // cross-correlation at the peak; 1 for a perfect match over the whole grid
};

inline constexpr int kBlockProposals = 3;  // two shifts, and one turned and zoomed
struct BlockProposals {
    std::array<BlockProposal, kBlockProposals> best{};
    int count = 0;
};

// The two strongest local peaks of the plain cross-correlation within the shift limit,
// strongest first, each placed to a fraction of a block, then the strongest peak after
// the turn and zoom of the spectra when there is one within the limits. Masked blocks
// count as the mean; nothing when either side has no open block or flat blocks.
BlockProposals block_proposals(const ExtractView& a, const ExtractView& b, const AlignmentLimits& limits);

}  // namespace tavrin::fiducial
