#pragma once
// Sorts rows 1..n_a of a Single table by one column, stably: rows with equal keys
// keep their order. Columns 1..cols_a move with their row; later columns stay.
#include <string_view>
#include "shared/grid.h"
#include "shared/numeric_types.h"
#include "shared/spot_table.h"

namespace tavrin {

// `AorD` exactly "descending" sorts highest first; any other text sorts ascending.
// n_a and cols_a are held to the table's size. A key column outside 1..cols_a leaves
// the table unchanged (its keys would never move with the rows). NaN keys sort last.
void size_order(Grid<Single>& table, int n_a, int cols_a, int order_col, std::string_view AorD);

// The spot table as a five-column table: score, row, column, type, exclusion flag.
void size_order(SpotTable& table, int n_a, int cols_a, int order_col, std::string_view AorD);

}  // namespace tavrin
