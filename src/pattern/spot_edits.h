#pragma once
// The spot-table edits that clicks on the extract pictures make. v is the number of
// counted (shown) spots, rows 1..v of the table; rows v+1..spot_count are found but
// hidden. Coordinates are picture pixels: x = column, y = row.
#include <cstddef>  // before spot_table.h, which uses size_t
#include "shared/spot_table.h"

namespace tavrin {

inline constexpr float kSpotReachSquared = 10000;  // 100 pixels

// Counted spot nearest (x, y), the first of equal distances; 0 when none lies closer
// than 100 pixels.
int nearest_counted_spot(const SpotTable& spots, int v, float x, float y);

enum class AddedSpotType { Dark = 1, Light = 3 };
// Type 3 when the shift state is exactly Shift (1), type 1 for any other state.
AddedSpotType added_spot_type(int shift_state);

// Whether a click can become a spot: its row and column, rounded as the extract file
// rounds them, lie in 1..255, on the grid and within the byte the file saves them in.
// The picture boxes are wider than the grid, so clicks beyond it do arrive.
bool click_on_spot_grid(float x, float y);

// Inserts a spot at row v+1 at the click; hidden rows move down one row with their
// seed flags. The new spot takes the score of the hidden spot it displaces, or, with
// no spot hidden, that of the weakest counted spot (0 when there is none), so the
// table stays in score order. Returns the new v, or -1 when the table is full.
int add_spot(SpotTable& spots, int v, float x, float y, AddedSpotType type);

// Removes the counted spot nearest the click; later rows move up with their seed
// flags. Returns the new v (unchanged when no spot is within reach).
int delete_spot(SpotTable& spots, int v, float x, float y);

// Flags the counted spot nearest the click so it takes part in no seed triangle.
// Returns its number, 0 when no spot is within reach.
int exclude_spot_from_seeds(SpotTable& spots, int v, float x, float y);

// Clears every seed flag; a new extract's spots start unflagged.
void clear_seed_exclusions(SpotTable& spots);

}  // namespace tavrin
