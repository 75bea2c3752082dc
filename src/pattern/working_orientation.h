#pragma once
// The working orientation of an extract: lateral extracts are worked as they are, all
// others a quarter turn clockwise, so that the body's length runs the same way.
#include <QString>
#include "shared/grid.h"

namespace tavrin {

// Exactly "lateral" (letter case counts).
inline bool is_lateral(const QString& cell_type) { return cell_type == QStringLiteral("lateral"); }

// Quarter turn clockwise of a square grid: cell (i, j) of the result is cell
// (n + 1 - j, i) of g, so g's first row becomes the last column and g's first column
// the first row.
template <class T>
Grid<T> turned_quarter_clockwise(const Grid<T>& g) {
    const int n = g.rows();
    Grid<T> out(n, g.cols());
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) out(i, j) = g(n + 1 - j, i);
    return out;
}

template <class T>
void turn_quarter_clockwise(Grid<T>& g) {
    g = turned_quarter_clockwise(g);
}

// The grid as the working orientation wants it for this cell type.
template <class T>
Grid<T> in_working_orientation(const Grid<T>& g, const QString& cell_type) {
    return is_lateral(cell_type) ? g : turned_quarter_clockwise(g);
}

}  // namespace tavrin
