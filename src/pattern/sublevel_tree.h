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

    // Lowest value of the component of `node` (as returned by below()).
    Single lowest(int node) const { return nodes_[size_t(node)].lowest; }

    // Calls fn(cell) for every cell of the component that below(node, level) names
    // whose value lies below `limit` (in no particular order).
    template <class Fn>
    void for_each_cell(int node, Single level, Single limit, Fn fn) const;

private:
    struct Node {
        int parent = -1;
        Single value = 0;        // the value at which the node was born
        int base = 0;            // cells of the components that met here
        bool base_edge = false;  // one of them reaches an edge cell
        int first = 0;           // its own cells: values[first .. first + count)
        int count = 0;
        int first_edge = 0;      // index among its own cells of the first edge cell (count if none)
        int first_child = -1;    // components that met here, linked through next_sibling
        int next_sibling = -1;
        Single lowest = 0;       // lowest value of the whole component
    };
    int own_below(const Node& n, Single limit) const {
        const Single* own = values_.data() + n.first;
        return int(std::lower_bound(own, own + n.count, limit) - own);
    }

    std::vector<Node> nodes_;
    std::vector<Single> values_;  // own cells of each node, ascending
    std::vector<int> cells_;      // the cell of each entry of values_
    std::vector<int> node_of_cell_;
};

template <class Fn>
void SublevelTree::for_each_cell(int node, Single level, Single limit, Fn fn) const {
    const Node& top = nodes_[size_t(node)];
    const int top_own = std::min(own_below(top, level), own_below(top, limit));
    for (int i = 0; i < top_own; ++i) fn(cells_[size_t(top.first + i)]);
    // Everything below the top node lies below the level.
    std::vector<int> stack;
    for (int c = top.first_child; c >= 0; c = nodes_[size_t(c)].next_sibling)
        if (nodes_[size_t(c)].lowest < limit) stack.push_back(c);
    while (!stack.empty()) {
        const Node& n = nodes_[size_t(stack.back())];
        stack.pop_back();
        const int own = own_below(n, limit);
        for (int i = 0; i < own; ++i) fn(cells_[size_t(n.first + i)]);
        for (int c = n.first_child; c >= 0; c = nodes_[size_t(c)].next_sibling)
            if (nodes_[size_t(c)].lowest < limit) stack.push_back(c);
    }
}

}  // namespace tavrin
