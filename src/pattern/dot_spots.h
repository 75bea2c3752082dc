#pragma once
// Dot spots: the strongest local extremes of the response, its darkest local minima
// for a dark pattern and its lightest local maxima otherwise.
#include <cstddef>  // spot_table.h relies on size_t being declared first
#include "shared/grid.h"
#include "shared/spot_table.h"

namespace tavrin {

// A dot finder keeps at most this many candidates.
inline constexpr int kMaxDotCandidates = 199;
// Standardised response a candidate must lie beyond (below for dark dots, above for
// light dots: the same -0.9 both ways).
inline constexpr double kDotThreshold = -0.9;

// Each refills rows 1..spot_count with score, row, column and type 2, best first.
// `sd` must be positive.
void find_dark_dots(const Grid<Single>& response, double mean, double sd, SpotTable& spots);
void find_light_dots(const Grid<Single>& response, double mean, double sd, SpotTable& spots);

}  // namespace tavrin
