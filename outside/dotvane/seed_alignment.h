#pragma once
// Seed-triangle alignment of extract A onto extract B, shared by both comparators.
//
// The extracts are already in body coordinates, so two sightings of one animal differ
// by a transform close to identity: a shift of some cells, a small rotation and a
// small change of scale. Two vertices of a seed triangle of A, put on two B spots near
// them, propose a transform; the triangle's third vertex, or another seed vertex where
// a mask hides that one in B, must land near a B spot too, and the pairs found give a
// least-squares similarity. Staying put and the shifts that most seed vertices vote
// for are proposals as well. Every proposal within the limits is scored by the spot
// overlay: the weight (score + 1) of A's spots whose transformed position lies on B's
// dilated spot map.
#include <array>
#include "outside/dotvane/fiducial_layout.h"
#include "outside/dotvane/affine.h"
#include "outside/dotvane/similarity.h"

namespace tavrin::fiducial {

struct AlignmentLimits {
    double max_shift = 24;      // cells, displacement of the grid centre
    double min_scale = 0.9;
    double max_scale = 1.1;
    double max_angle = 0.12;    // radians, about 7 degrees
    double vertex_tolerance = 5;  // cells, third vertex to its B spot
    double pair_radius = 6;     // cells, A spot to B spot when refitting
    int min_overlap_spots = 3;  // fewer A spots inside B's unmasked area: no comparison
};

// Spot overlay of A on B under one transform. An A spot counts when its transformed
// position lies on the extract grid in an unmasked block of B; it hits when that
// position is black on B's map for its type: types up to 2 on the top map, types from
// 2 on the bottom map (type 2 on either). Without types or a bottom map, the top map.
struct Overlay {
    double hit = 0;    // weight of the spots that hit
    double total = 0;  // weight of the spots that count
    int counted = 0;   // number of spots that count
    bool complete = false;  // false when the scan stopped early (bounded by `floor`)

    double fraction() const { return total > 0 ? hit / total : 0; }
};

// Scans A's spots in order; stops as soon as the hit weight can no longer reach
// `floor` (pass a negative floor for a full scan).
Overlay spot_overlay(const ExtractView& a, const ExtractView& b, const Similarity& t, double floor = -1);
Overlay spot_overlay(const ExtractView& a, const ExtractView& b, const Affine& t);

bool within_limits(const Similarity& t, const AlignmentLimits& limits);

struct Alignment {
    Similarity transform;
    Overlay overlay;
    bool found = false;   // false: no seeds, no spots or no overlap
    int proposals = 0;    // transforms scored (for tuning and benchmarks)
};

// The few best proposals by overlay, best first, no two within a couple of cells of
// each other, followed by the strongest shifts that A's seed vertices vote for. A
// periodic pattern (stripes) gives several near-equal overlays one period apart, and
// its spots (stripe ends and forks) repeat poorly, so the caller weighs these few by
// other evidence.
inline constexpr int kCandidates = 3;  // best overlays kept
inline constexpr int kShiftCandidates = 2;  // strongest shift votes, kept besides them
struct Alignments {
    std::array<Alignment, kCandidates + kShiftCandidates> best{};
    int count = 0;
    int proposals = 0;
};

// Proposals of A onto B from A's seed triangles. Needs a seed triangle of A naming
// three different spots of A (other sets are passed over), and B's spots and maps.
Alignments propose_alignments(const ExtractView& a, const ExtractView& b, const AlignmentLimits& limits = {});

// Refits an alignment on the spot pairs it brings together, a few times with a
// shrinking pair radius, as long as the overlay keeps at least 95 % of its hits: the
// discs are coarse, the spot positions sharp.
void polish_alignment(const ExtractView& a, const ExtractView& b, const AlignmentLimits& limits, Alignment& alignment);

// The best proposal by overlay, polished.
Alignment align_by_seeds(const ExtractView& a, const ExtractView& b, const AlignmentLimits& limits = {});

// Checks counts and pointers of a view; seeds naming a spot outside 1..spot_count are
// tolerated (such a set is passed over).
bool view_is_usable(const ExtractView& v, bool needs_seeds, bool needs_maps);

}  // namespace tavrin::fiducial
