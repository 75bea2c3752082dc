#include "sublevel_tree.h"

#include <cstring>
#include <numeric>

namespace tavrin {
namespace {

// Order-preserving unsigned key of a float (negative values below positive ones).
std::uint32_t sort_key(Single v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

// Cells in ascending order of value: two 16-bit counting passes.
std::vector<int> cells_by_value(const Grid<Single>& surface) {
    const size_t count = surface.size();
    std::vector<std::uint32_t> keys(count);
    for (size_t i = 0; i < count; ++i) keys[i] = sort_key(surface.data()[i]);
    std::vector<int> order(count), tmp(count);
    std::iota(tmp.begin(), tmp.end(), 0);
    std::vector<int> bucket(65537);
    for (const int shift : {0, 16}) {
        std::fill(bucket.begin(), bucket.end(), 0);
        for (const int cell : tmp) ++bucket[((keys[size_t(cell)] >> shift) & 0xFFFFu) + 1];
        for (size_t b = 1; b < bucket.size(); ++b) bucket[b] += bucket[b - 1];
        for (const int cell : tmp) order[size_t(bucket[(keys[size_t(cell)] >> shift) & 0xFFFFu]++)] = cell;
        tmp.swap(order);
    }
    return tmp;
}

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
    nodes_.resize(count);
    nodes_.reserve(2 * count);
    for (size_t i = 0; i < count; ++i) {
        nodes_[i].value = surface.data()[i];
        nodes_[i].edge = edge[i] != 0;
    }

    std::vector<int> uf(count, -1);    // -1: not added yet
    std::vector<int> top(count, 0);    // tree node of the component of a representative
    for (const int x : cells_by_value(surface)) {
        uf[size_t(x)] = x;
        top[size_t(x)] = x;
        const int r = x / cols;
        const int c = x % cols;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                if (!(dr || dc) || r + dr < 0 || r + dr >= rows || c + dc < 0 || c + dc >= cols) continue;
                const int y = x + dr * cols + dc;
                if (uf[size_t(y)] < 0) continue;
                const int rx = find(uf, x);
                const int ry = find(uf, y);
                if (rx == ry) continue;
                const int a = top[size_t(rx)];
                const int b = top[size_t(ry)];
                Node joined;
                joined.value = surface.data()[x];
                joined.size = nodes_[size_t(a)].size + nodes_[size_t(b)].size;
                joined.edge = nodes_[size_t(a)].edge || nodes_[size_t(b)].edge;
                const int m = int(nodes_.size());
                nodes_.push_back(joined);
                nodes_[size_t(a)].parent = m;
                nodes_[size_t(b)].parent = m;
                uf[size_t(ry)] = rx;
                top[size_t(rx)] = m;
            }
    }
}

}  // namespace tavrin
