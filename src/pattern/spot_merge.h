#pragma once
// Spot ordering and merging, shared by the stripe and dot stages. Sorting and merging
// move the score, row, column and type of a spot only; the seed exclusion flag stays
// with its row.
#include <cstddef>  // spot_table.h relies on size_t being declared first
#include "shared/numeric_types.h"
#include "shared/spot_table.h"

namespace tavrin {

// At most this many spots enter the merge.
inline constexpr int kMaxMergeSpots = 400;
// Distance reported when there is no other spot.
inline constexpr Single kNoNeighbourDistance = 100000.0f;

// Distance from (row, col) to the nearest of spots 1..n other than `thisind`; that
// spot's number goes to `ind` (the lower number on equal distances). With no other
// spot the distance is 100000 and `ind` is left as it was.
Single neardist(const SpotTable& spots, int n, Single row, Single col, int thisind, int& ind);

// Stable sort of rows 1..n by score, highest first; equal scores keep their order.
void sort_spots_by_score(SpotTable& spots, int n);

// Rounds of merging each spot with its nearest neighbour when they lie closer than
// `critical_distance`, until a round merges nothing; then sorts by score, keeps the
// best 100 and multiplies their scores by 10.
void merge_close_spots(SpotTable& spots, Single critical_distance);

}  // namespace tavrin
