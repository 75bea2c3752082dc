#pragma once
// Comparator extracts of a synthetic herd's sightings, for accuracy tests and
// benchmarks of the new-style comparison.
#include <string>
#include "compare/extract_set.h"
#include "support/synthetic_animals.h"

namespace tavrin::testing {

struct SyntheticExtractReport {
    std::string how;  // which way the extracts were made
    bool spot_stage = false;  // spots from the real spot stage (else true dot centres)
    double mean_spots = 0;
    double mean_seeds = 0;
    int without_seeds = 0;
    int unreadable = 0;  // extracts whose file bytes did not read back (left out)
};

// Runs every sighting through the headless extract pipeline (edge distance, working
// orientation, detrend, wavelet correlation, the spot stage, seed triangles, dilation,
// block means, the compnew file's bytes written and read back) and adds its extract to
// `set`, named by SyntheticHerd::cell_name with aspect letter "SY", in sighting order.
// While the spot stage is not part of the build, dot sightings take their true dot
// centres as spots and stripe sightings get none.
SyntheticExtractReport make_synthetic_extracts(const SyntheticHerd& herd, ExtractSet& set);

}  // namespace tavrin::testing
