#pragma once
// The merge tree of a surface's sublevel sets: for any cell and level L, the size of
// the 8-connected component of {v < L} that holds the cell, and whether it reaches an
// edge cell. The liquid fill asks it whether the flood of a level is bound to hit one
// of its limits before flooding it cell by cell.
#include <algorithm>  // grid.h relies on these being included first
#include <cstddef>
#include <cstdint>
#include <vector>
#include "shared/grid.h"
#include "shared/numeric_types.h"

namespace tavrin {

class SublevelTree {
public:
    // `edge` (flat, one entry per cell, row-major) marks the edge cells.
    SublevelTree(const Grid<Single>& surface, const std::vector<Byte>& edge);

    // Tree node of one cell (flat index (r - 1) * cols + (c - 1)).
    int leaf(int cell) const { return cell; }
    // The largest component above `node` whose cells all lie below `level`. Levels
    // asked of one node chain must not fall.
    int climb(int node, Single level) const {
        while (nodes_[size_t(node)].parent >= 0 && nodes_[size_t(nodes_[size_t(node)].parent)].value < level)
            node = nodes_[size_t(node)].parent;
        return node;
    }
    int size(int node) const { return nodes_[size_t(node)].size; }
    bool reaches_edge(int node) const { return nodes_[size_t(node)].edge; }

private:
    struct Node {
        int parent = -1;
        int size = 1;
        Single value = 0;  // the value at which the component formed
        bool edge = false;
    };
    std::vector<Node> nodes_;
};

}  // namespace tavrin
