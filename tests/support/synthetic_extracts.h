#pragma once
// Comparator extracts of a synthetic herd's sightings, for accuracy tests and
// benchmarks of the new-style comparison.
#include <string>
#include <vector>
#include <memory>
#include "compare/extract_set.h"
#include "pattern/compnew_file.h"
#include "pattern/pattern_workspace.h"
#include "shared/shared_state.h"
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
// The compnew extract of one sighting after another, as the pattern analysis of the
// given kind makes it.
class SyntheticCompnewMaker {
public:
    explicit SyntheticCompnewMaker(PatternKind pattern);
    ~SyntheticCompnewMaker();
    CompnewExtract make(const SyntheticSighting& sighting);
    bool two_maps() const { return two_maps_; }

private:
    std::unique_ptr<SharedState> state_;
    std::unique_ptr<PatternWorkspace> ws_;
    bool two_maps_ = false;
};

SyntheticExtractReport make_synthetic_extracts(const std::vector<SyntheticSighting>& sightings, PatternKind kind,
                                              ExtractSet& set);

}  // namespace tavrin::testing
