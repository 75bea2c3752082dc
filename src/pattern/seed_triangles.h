#pragma once
// Seed triangles: well-spread triples of counted spots, one per window of the extract,
// saved with the extract for the new-style comparators.
#include <cstddef>  // before spot_table.h, which uses size_t
#include "shared/spot_table.h"

namespace tavrin {

inline constexpr Single kSeedExcluded = -1;  // seed exclusion flag of a spot
inline constexpr float kLeastDoubledArea = 5000;

struct SeedWindows {
    int size = 0;         // 192 or 128
    int starts[3] = {};   // window starts in each direction
    int n_starts = 0;     // 2 or 3
    int start_distance = 0;  // 100 or 50
};

// Window layout by the aspect's spot count: four windows of 192 up to 40 spots, nine
// of 128 above.
SeedWindows seed_windows(int show_n_spots);

struct SeedOutcome {
    int start_distance = 0;    // shown in the seed-distance box
    int windows_yielding = 0;  // windows that gave a triangle
};

// Places the seed triangles of the counted spots 1..v into `seeds`. Spots flagged
// excluded take no part. When no window yields a triangle the set count is 0 (no
// triangle from an earlier run is kept).
SeedOutcome place_seeds(const SpotTable& spots, int v, int show_n_spots, int border_width, SeedSets& seeds);

}  // namespace tavrin
