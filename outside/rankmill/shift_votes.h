#pragma once
// The vote of tentative matches for the shift between two extracts: each match's
// shift p_B - p_A is shared bilinearly among the four nearest bins of a square table,
// and the fullest 3 x 3 blocks of bins seed the geometric check.
#include <complex>
#include <cstddef>
#include <utility>
#include <vector>

namespace tavrin::rankmill {

struct ShiftVotes {
    int side = 0;
    double bin = 1, reach = 0;
    std::vector<double> cells;

    ShiftVotes(double window, double bin_width);
    double& at(int r, int c) { return cells[std::size_t(r) * std::size_t(side) + std::size_t(c)]; }
    // One vote of weight w for the shift (dr rows, dc columns); shifts off the table
    // or not numbers are left out.
    void add(double dr, double dc, double w);
    // Sums of the 3 x 3 blocks, fullest first, each at least two bins from those
    // before it, up to `want`: the sum and the block's centre as a shift (column +
    // i row). Blocks of equal sums come in the order std::sort leaves them in; the
    // quick way (picking the fullest few first) is taken only where no two of those
    // it looks at are equal, so it gives the same.
    std::vector<std::pair<double, std::complex<double>>> peaks(std::size_t want, bool quick = true);
};

}  // namespace tavrin::rankmill
