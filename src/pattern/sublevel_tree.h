#pragma once
// The merge tree of a surface's sublevel sets: for a cell and a level L, the size of
// the 8-connected component of {v < L} that holds the cell, and whether it reaches an
// edge cell. The liquid fill asks it whether the flood of a level is bound to hit one
// of its limits before flooding it cell by cell.
//
// A node is born at a local minimum or where components meet; the cells that join a
// component one at a time are kept with its node, in ascending order, so that a query
// climbs only over the meetings and counts the rest by a binary search.
#include <vector>
#include "shared/grid.h"
#include "shared/numeric_types.h"

namespace tavrin {

class SublevelTree {
public:
    // `edge` (one entry per cell, row-major) marks the edge cells.
    SublevelTree(const Grid<Single>& surface, const std::vector<Byte>& edge);

    // Where a query for the component of one cell starts.
    int node_of(int cell) const { return node_of_cell_[size_t(cell)]; }

    struct Component {
        int node;
        int size;
        bool reaches_edge;
    };
    // The component below `level`, starting from `node` (a node of the cell or one
    // returned earlier for it at a lower level).
    Component below(int node, Single level) const;

private:
    struct Node {
        int parent = -1;
        Single value = 0;        // the value at which the node was born
        int base = 0;            // cells of the components that met here
        bool base_edge = false;  // one of them reaches an edge cell
        int first = 0;           // its own cells: values[first .. first + count)
        int count = 0;
        int first_edge = 0;      // index among its own cells of the first edge cell (count if none)
    };
    std::vector<Node> nodes_;
    std::vector<Single> values_;
    std::vector<int> node_of_cell_;
};

}  // namespace tavrin
