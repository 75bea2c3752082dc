#pragma once
// Which tentative matches a map carries to within reach of their partner, as one bit
// per match: the geometric check asks this of every match in every round, and most
// are far off, so the test runs eight at a time where the vector unit is there, with
// the same operations in the same order as plain code (no fused multiply-add).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrin::rankmill {

// p_B = A p_A + t with points as (column, row).
struct AffineTerms {
    double a00 = 1, a01 = 0, a10 = 0, a11 = 1, t0 = 0, t1 = 0;
};

// Bit m of `bits` (64 to a word) is set when
// (a00 x + a01 y + t0 - to_col)^2 + (a10 x + a11 y + t1 - to_row)^2 <= reach2
// for x, y = from_col[m], from_row[m], each term rounded as written.
void within_reach(const double* from_col, const double* from_row, const double* to_col, const double* to_row,
                  std::size_t n, const AffineTerms& map, double reach2, std::vector<std::uint64_t>& bits,
                  bool allow_vector = true);

}  // namespace tavrin::rankmill
