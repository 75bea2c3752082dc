/*
 * Builds the merge tree by adding cells in ascending value order to a union-find. A cell that
 * touches exactly one existing component joins that component's node. A cell that touches none, or
 * several, starts a new node, and the components it meets become that node's children. A second
 * pass lays each node's own cells out contiguously and in ascending order, and records where its
 * first edge cell lies. below() then climbs only over parents born under the level and counts the
 * rest by a binary search.
 */
#include "sublevel_tree.h"

#include <cstdint>
#include <cstring>
#include <numeric>

namespace tavrin {
namespace {

// Order-preserving unsigned key of a float (negative values below positive ones).
std::uint32_t sort_key(Single v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // Negative floats have all their bits flipped, so a larger magnitude sorts lower; positive
    // floats get the sign bit set, so they sort above every negative. For example, -0.0 becomes
    // 0x7FFFFFFF and +0.0 becomes 0x80000000.
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

// Cells in ascending order of value: three 11-bit counting passes.
std::vector<int> cells_by_value(const Grid<Single>& surface) {
    // Three 11-bit passes cover 33 bits, which spans the whole 32-bit key. Each pass is a stable
    // least-significant-digit pass, so equal values keep ascending cell order.
    const size_t count = surface.size();
    std::vector<std::uint32_t> keys(count);
    for (size_t i = 0; i < count; ++i) keys[i] = sort_key(surface.data()[i]);
    std::vector<int> order(count), tmp(count);
    std::iota(tmp.begin(), tmp.end(), 0);
    // Counts are stored one slot up, so after the prefix sum bucket[d] is the first output
    // position for digit d.
    std::vector<int> bucket(2049);
    for (const int shift : {0, 11, 22}) {
        std::fill(bucket.begin(), bucket.end(), 0);
        for (const int cell : tmp) ++bucket[((keys[size_t(cell)] >> shift) & 0x7FFu) + 1];
        for (size_t b = 1; b < bucket.size(); ++b) bucket[b] += bucket[b - 1];
        for (const int cell : tmp) order[size_t(bucket[(keys[size_t(cell)] >> shift) & 0x7FFu]++)] = cell;
        tmp.swap(order);
    }
    return tmp;
}

// Finds the root with path halving: each visited entry is pointed at its grandparent.
int find(std::vector<int>& uf, int x) {
    while (uf[size_t(x)] != x) {
        uf[size_t(x)] = uf[size_t(uf[size_t(x)])];
        x = uf[size_t(x)];
    }
    return x;
}

}  // namespace

SublevelTree::SublevelTree(const Grid<Single>& surface, const std::vector<Byte>& edge) {
    const int rows = surface.rows();
    const int cols = surface.cols();
    const size_t count = surface.size();
    const Single* v = surface.data();
    const std::vector<int> order = cells_by_value(surface);

    // Any neighbour still at -1 has a higher value in the sort order and is skipped.
    std::vector<int> uf(count, -1);  // -1: not added yet
    std::vector<int> top(count, 0);  // node of the component of a representative
    node_of_cell_.assign(count, 0);
    std::vector<char> own_edge;      // per node: one of its own cells is an edge cell
    for (const int x : order) {
        int roots[8];
        int found = 0;
        const int r = x / cols;
        const int c = x % cols;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                if (!(dr || dc) || r + dr < 0 || r + dr >= rows || c + dc < 0 || c + dc >= cols) continue;
                const int y = x + dr * cols + dc;
                if (uf[size_t(y)] < 0) continue;
                const int ry = find(uf, y);
                if (std::find(roots, roots + found, ry) == roots + found) roots[found++] = ry;
            }
        // With no roots found, x stays its own root and becomes a leaf node: a local minimum.
        uf[size_t(x)] = x;
        int node;
        if (found == 1) {
            node = top[size_t(roots[0])];
            uf[size_t(x)] = roots[0];
        } else {
            // Zero or several roots: a new node born at v[x]. Each met component's root is pointed
            // at x, making x the root of the merged component.
            node = int(nodes_.size());
            Node born;
            born.value = v[x];
            born.lowest = v[x];
            for (int i = 0; i < found; ++i) {
                Node& child = nodes_[size_t(top[size_t(roots[i])])];
                child.parent = node;
                child.next_sibling = born.first_child;
                born.first_child = top[size_t(roots[i])];
                born.lowest = std::min(born.lowest, child.lowest);
                // A child's count is final here, since its cells now resolve to x and later cells
                // join the new node. The new base is therefore the full size of everything merged.
                born.base += child.base + child.count;
                born.base_edge = born.base_edge || child.base_edge || own_edge[size_t(top[size_t(roots[i])])];
                uf[size_t(roots[i])] = x;
            }
            nodes_.push_back(born);
            own_edge.push_back(0);
            top[size_t(x)] = node;
        }
        node_of_cell_[size_t(x)] = node;
        // The merging cell x itself counts as one of the new node's own cells.
        ++nodes_[size_t(node)].count;
        if (edge[size_t(x)]) own_edge[size_t(node)] = 1;
    }

    // Each node's own cells, ascending (they joined in ascending order).
    int offset = 0;
    // Counts become offsets into values_. first_edge starts at count, meaning no edge cell, and
    // count is reset so the next loop can refill it.
    for (Node& n : nodes_) {
        n.first = offset;
        offset += n.count;
        n.first_edge = n.count;
        n.count = 0;
    }
    values_.resize(count);
    cells_.resize(count);
    for (const int x : order) {
        Node& n = nodes_[size_t(node_of_cell_[size_t(x)])];
        values_[size_t(n.first + n.count)] = v[x];
        cells_[size_t(n.first + n.count)] = x;
        if (edge[size_t(x)] && n.count < n.first_edge) n.first_edge = n.count;
        ++n.count;
    }
}

SublevelTree::Component SublevelTree::below(int node, Single level) const {
    // Climbs while the parent was born below the level, since its merge then already belongs to
    // the component. For example, if own values are {1,3,5} and the level is 4, inside = 2: a
    // first_edge of 1 reaches an edge, while a first_edge of 2 does not.
    while (nodes_[size_t(node)].parent >= 0 && nodes_[size_t(nodes_[size_t(node)].parent)].value < level)
        node = nodes_[size_t(node)].parent;
    const Node& n = nodes_[size_t(node)];
    const int inside = own_below(n, level);
    return {node, n.base + inside, n.base_edge || n.first_edge < inside};
}

}  // namespace tavrin
