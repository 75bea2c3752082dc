#pragma once
// Comparator extracts of a synthetic herd's sightings, for accuracy tests and
// benchmarks of the new-style comparison.
#include <string>
#include <vector>
#include "compare/extract_set.h"
#include "support/synthetic_animals.h"

namespace tavrin::testing {

struct SyntheticExtractReport {
    std::string how;  // which way the extracts were made
    double mean_spots = 0;
    double mean_seeds = 0;
    int without_seeds = 0;
    int unreadable = 0;  // extracts whose file bytes did not read back (left out)
};

// Runs every sighting through the headless extract pipeline (edge distance, working
// orientation, detrend, wavelet correlation, the spot stage, seed triangles, dilation,
// block means, the compnew file's bytes written and read back) and adds its extract to
// `set` under the sighting's cell name, in sighting order.
SyntheticExtractReport make_synthetic_extracts(const std::vector<SyntheticSighting>& sightings, PatternKind kind,
                                              ExtractSet& set);

}  // namespace tavrin::testing
