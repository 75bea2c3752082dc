#pragma once
// Dot spots: the strongest local extremes of the response, its darkest local minima
// for a dark pattern and its lightest local maxima otherwise.
#include <cstddef>  // spot_table.h relies on size_t being declared first
#include "analysis_area.h"
#include "shared/grid.h"
#include "shared/spot_table.h"

namespace tavrin {

// A dot finder keeps at most this many candidates.
inline constexpr int kMaxDotCandidates = 199;
// Standardised response a candidate must lie beyond (below for dark dots, above for
// light dots: the same -0.9 both ways).
inline constexpr double kDotThreshold = -0.9;

// Each refills rows 1..spot_count with score, row, column and type 2, best first.
// `sd` must be positive. With an area, only its usable cells can be dots: the masked
// part of the grid holds no pattern (a flat fill there makes every cell an extreme),
// and the filters smear the mask's edge into the cells next to it.
void find_dark_dots(const Grid<Single>& response, double mean, double sd, SpotTable& spots,
                    const AnalysisArea* area = nullptr);
void find_light_dots(const Grid<Single>& response, double mean, double sd, SpotTable& spots,
                     const AnalysisArea* area = nullptr);

}  // namespace tavrin
