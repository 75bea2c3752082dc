#pragma once
// A dense 2-D grid of plain values, indexed (row, column) from 1 like every grid of
// the pattern analysis and the extract. Storage is row-major: row r occupies
// cells [(r-1)*cols, r*cols) of data().
#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <vector>
#include "zeroed_allocator.h"

namespace tavrin {

template <class T>
class Grid {
public:
    Grid() = default;
    // A grid of zeros is not written when made: its pages are touched when first used.
    Grid(int rows, int cols, T init = T{})
        : rows_(rows), cols_(cols), cells_(make_cells(std::size_t(rows) * std::size_t(cols), init)) {}

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    bool empty() const { return cells_.empty(); }

    T& operator()(int r, int c) {
        assert(r >= 1 && r <= rows_ && c >= 1 && c <= cols_);
        return cells_[std::size_t(r - 1) * std::size_t(cols_) + std::size_t(c - 1)];
    }
    const T& operator()(int r, int c) const {
        assert(r >= 1 && r <= rows_ && c >= 1 && c <= cols_);
        return cells_[std::size_t(r - 1) * std::size_t(cols_) + std::size_t(c - 1)];
    }
    bool contains(int r, int c) const { return r >= 1 && r <= rows_ && c >= 1 && c <= cols_; }

    T* data() { return cells_.data(); }
    const T* data() const { return cells_.data(); }
    std::size_t size() const { return cells_.size(); }
    void fill(T v) { std::fill(cells_.begin(), cells_.end(), v); }

    auto begin() { return cells_.begin(); }
    auto end() { return cells_.end(); }
    auto begin() const { return cells_.begin(); }
    auto end() const { return cells_.end(); }

    bool operator==(const Grid&) const = default;

private:
    using Cells = std::vector<T, ZeroedAllocator<T>>;
    static Cells make_cells(std::size_t n, const T& init) {
        const T zero{};
        if (kZeroIsAllZeroBytes<T> && std::memcmp(&init, &zero, sizeof(T)) == 0) return Cells(n);
        return Cells(n, init);
    }

    int rows_ = 0;
    int cols_ = 0;
    Cells cells_;
};

// The extract and every grid derived from it are 256 by 256.
inline constexpr int kGridSize = 256;

}  // namespace tavrin
