#pragma once
// Distance of every extract cell from the edge of the masked area.
#include "shared/grid.h"
#include "shared/numeric_types.h"

namespace tavrin {

struct SharedState;

// Cells farther than this (in rows or in columns) from every edge cell keep their value.
inline constexpr int kEdgeReach = 45;
inline constexpr float kFarDistance = 100.0f;

// mask: non-zero marks a masked cell. A masked cell is an edge cell when a cell of its
// 3 by 3 neighbourhood (clipped to the grid) is unmasked. Every cell within 45 rows and
// 45 columns of an edge cell gets the Euclidean distance to it when that is smaller (as
// a float) than its current value; edge cells get 0. distance_map is not reset first:
// callers fill it with 100.0 before each extract.
void edge_distance_map(const Grid<Integer>& mask, Grid<float>& distance_map);

// The same on the program's state: the extract mask into distance_map.
void edge_distance_map(SharedState& state);

}  // namespace tavrin
