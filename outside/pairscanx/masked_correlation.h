#pragma once
// Normalised correlation of two block grids over the cells where both are unmasked,
// searched over small shifts: first on the pooled grids, then on the blocks around
// the best pooled shift. The score is the highest correlation found.
#include <cstdint>
#include "block_grid.h"

namespace tavrin::pairscanx {

struct ScanSettings {
    int coarse_range = 2;       // pooled cells searched each way
    int fine_range = 1;         // blocks searched each way around the pooled best
    double min_overlap = 0.5;   // share of the smaller unmasked area that must overlap
    int part_range = 1;         // blocks each quarter may move from the whole grid's shift
};

// Cells [row0, row1) x [col0, col1) of a level, from 0.
struct Region {
    int row0 = 0, row1 = 0, col0 = 0, col1 = 0;
};

// Sums over the overlap of one shift.
struct OverlapSums {
    std::int64_t n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
};

struct ShiftScore {
    bool valid = false;
    double r = 0;
    int dy = 0, dx = 0;  // cell of b that meets cell (0, 0) of a
    std::int64_t overlap = 0;
};

// Cell (r, c) of `a` meets cell (r + dy, c + dx) of `b`; |dy|, |dx| at most b.pad.
OverlapSums overlap_sums(const Level& a, const Level& b, int dy, int dx);
OverlapSums overlap_sums(const Level& a, const Level& b, int dy, int dx, const Region& region_of_a);
std::int64_t unmasked_in(const Level& l, const Region& region);
// The correlation of the sums, or nothing when a side is flat or the overlap small.
ShiftScore correlation(const OverlapSums& s, std::int64_t min_overlap);

// Best correlation over the shifts of one level around (cy, cx), `range` each way.
ShiftScore best_shift(const Level& a, const Level& b, int cy, int cx, int range, double min_overlap);
// The same over a region of `a`, needing `need` overlapping cells.
ShiftScore best_shift_in(const Level& a, const Level& b, const Region& region_of_a, int cy, int cx, int range,
                         std::int64_t need);

// The pair's score; 0 when no shift overlaps enough (or a grid is flat).
double compare_grids(const BlockGrid& a, const BlockGrid& b, const ScanSettings& settings, int pool_rows,
                     int pool_cols);

}  // namespace tavrin::pairscanx
