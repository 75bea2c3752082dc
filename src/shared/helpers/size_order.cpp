/*
 * Both size_order overloads clamp the sizes to their table and give sort_rows a cell accessor.
 * sort_rows stably sorts the 1-based row numbers by the key column, copies the rows in that order
 * into a buffer and writes them back.
 */
#include "size_order.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace tavrin {
namespace {

// Sorts through `cell(row, col)`, a Single& accessor with 1-based indices.
template <class Cell>
void sort_rows(int n_a, int cols_a, int order_col, std::string_view AorD, Cell cell) {
    if (n_a < 2 || order_col < 1 || order_col > cols_a) return;
    const bool descending = AorD == "descending";

    std::vector<int> order(static_cast<size_t>(n_a));
    std::iota(order.begin(), order.end(), 1);
    // A NaN key counts as larger than any number, so it sorts last in both directions; two NaN
    // keys compare equal and keep their order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Single ka = cell(a, order_col);
        const Single kb = cell(b, order_col);
        if (std::isnan(ka) || std::isnan(kb)) return !std::isnan(ka) && std::isnan(kb);
        return descending ? kb < ka : ka < kb;
    });

    // The buffer is needed because rows are written back in place: row 1 may receive row 3, whose
    // cells must be read before they are overwritten.
    std::vector<Single> moved(size_t(n_a) * size_t(cols_a));
    for (int i = 0; i < n_a; ++i)
        for (int c = 1; c <= cols_a; ++c) moved[size_t(i) * size_t(cols_a) + size_t(c - 1)] = cell(order[size_t(i)], c);
    for (int i = 0; i < n_a; ++i)
        for (int c = 1; c <= cols_a; ++c) cell(i + 1, c) = moved[size_t(i) * size_t(cols_a) + size_t(c - 1)];
}

Single& spot_cell(SpotTable& table, int row, int col) {
    Spot& s = table[row];
    switch (col) {
    case 1: return s.score;
    case 2: return s.row;
    case 3: return s.col;
    case 4: return s.type;
    default: return s.excluded;
    }
}

}  // namespace

void size_order(Grid<Single>& table, int n_a, int cols_a, int order_col, std::string_view AorD) {
    sort_rows(std::min(n_a, table.rows()), std::min(cols_a, table.cols()), order_col, AorD,
              [&](int r, int c) -> Single& { return table(r, c); });
}

void size_order(SpotTable& table, int n_a, int cols_a, int order_col, std::string_view AorD) {
    sort_rows(std::min(n_a, SpotTable::kCapacity), std::min(cols_a, 5), order_col, AorD,
              [&](int r, int c) -> Single& { return spot_cell(table, r, c); });
}

}  // namespace tavrin
