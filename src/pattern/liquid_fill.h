#pragma once
// Liquid fill: turns the response surface into a binary "filled" image. Liquid is
// poured into every valley (strict local minimum below the mean), the level rises one
// unit at a time until a stop rule ends the basin, and the basin cells lying deeper
// than the averaging depth below the final level are marked filled.
#include <memory>
#include "shared/grid.h"
#include "shared/numeric_types.h"

namespace tavrin {

struct LiquidFillResult {
    // -1 = filled, 0 = not filled; rows and columns 1..256 (after the reversal when
    // the fill runs on the reflected surface).
    Grid<Integer> filled;
    // What the fill painted while it worked: 1 where a basin filled a cell (before any
    // reversal), 0 elsewhere. Drawn black on white by the shapes picture.
    Grid<Byte> preview;
    int seed_count = 0;
    // More seeds than the seed list holds: the fill gave up and nothing is filled.
    bool too_many_seeds = false;
};

inline constexpr int kMaxFillSeeds = 9000;
inline constexpr int kMaxFloodCells = 5000;   // cells listed by the flood of one level
inline constexpr int kMaxLevelCells = 10000;  // cells counted per level; also the front's size

// The fill, reusable across averaging depths. The basins of a surface do not depend
// on the averaging depth, so it keeps those of the last surface it was given, and a
// rerun for another depth replays them instead of flooding again.
class LiquidFill {
public:
    LiquidFill();
    ~LiquidFill();
    LiquidFill(LiquidFill&&) noexcept;
    LiquidFill& operator=(LiquidFill&&) noexcept;

    LiquidFillResult run(const Grid<Single>& response_map, int avg_depth, bool reverse_fill);

    // Floods up to `max_basins` basins that no run has needed yet, so that later depths
    // need no flooding; meant for idle time after a run. Returns how many remain.
    int flood_pending(int max_basins);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The fill proper. `fillcell` is a working copy of the response map (square) and is
// changed: reflected about its mean with `reverse_fill`, and its two outer rows and
// columns set to 255.
LiquidFillResult liquid_fill(Grid<Single>& fillcell, int avg_depth, bool reverse_fill);

// The fill on a fresh copy of the response map.
LiquidFillResult make_filled_image(const Grid<Single>& response_map, int avg_depth, bool reverse_fill);

}  // namespace tavrin
