#pragma once
// Rank-1 rates of the old-style comparison (pairscanx's core on printkeep
// fingerprints) and of the key-point comparison (MakeKeys' SIFT key points matched by
// N_LISTMATCHES) over synthetic sightings: for each sighting, does the best-scoring
// other sighting show the same animal?
#include <vector>
#include "support/synthetic_animals.h"

namespace tavrin::testing {

struct RankOneRates {
    int sightings = 0;
    int old_style_hits = 0;
    int key_point_hits = 0;
    double mean_key_points = 0;
    double key_point_pairs_per_second = 0;  // N_LISTMATCHES calls on these key points
    // Every pair's score, by whether the two sightings show the same animal, for the
    // score models of table `stats`.
    std::vector<double> old_style_same, old_style_other, key_point_same, key_point_other;
    double old_style_rate() const { return sightings ? double(old_style_hits) / sightings : 0; }
    double key_point_rate() const { return sightings ? double(key_point_hits) / sightings : 0; }
};

// Runs every sighting through the headless pipeline, writes its fingerprint (as the
// fingerprint writer encodes it) and its key points, then compares all pairs.
// Without `with_key_points` only the old-style rate is measured.
RankOneRates old_and_keys_rank_one(const std::vector<SyntheticSighting>& sightings, bool with_key_points = true);

}  // namespace tavrin::testing
