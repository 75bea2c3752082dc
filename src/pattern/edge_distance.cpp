/*
 * Builds, for a mask, a map of each cell's distance to the nearest masked cell that touches an
 * unmasked one, within a square reach around it. A table of distances from a window's centre is
 * built once and laid over the grid at every edge cell. Each covered row span takes the
 * element-wise minimum, so in the end a cell holds the smallest distance to any edge cell in
 * reach. Cells outside every window keep the value the caller put there.
 */
#include "pattern/edge_distance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include "shared/shared_state.h"

namespace tavrin {

namespace {

// Window side: kEdgeReach cells each way plus the centre.
constexpr int kSide = 2 * kEdgeReach + 1;

// Distance from the window centre to each cell of a 91 by 91 window, as the map stores
// it (computed in double, held as float).
struct DistanceTable {
    std::array<float, kSide * kSide> d{};
    DistanceTable() {
        for (int a = 0; a < kSide; ++a)
            for (int b = 0; b < kSide; ++b) {
                // Entry (a, b) is measured from the centre (kEdgeReach, kEdgeReach); e.g. a = 45,
                // b = 48 gives 3, and the corner a = b = 0 gives sqrt(2 * 45 * 45), about 63.64.
                const double di = a - kEdgeReach, dj = b - kEdgeReach;
                d[size_t(a) * kSide + size_t(b)] = float(std::sqrt(dj * dj + di * di));
            }
    }
};

// The scan includes the cell itself, which the caller only passes when it is masked, so only its
// neighbours can make it an edge. Clipping means a masked cell on the grid's border with masked
// neighbours is not an edge.
bool is_edge_cell(const Grid<Integer>& mask, int i, int j) {
    const int r0 = std::max(1, i - 1), r1 = std::min(mask.rows(), i + 1);
    const int c0 = std::max(1, j - 1), c1 = std::min(mask.cols(), j + 1);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            if (mask(r, c) == 0) return true;
    return false;
}

}  // namespace

void edge_distance_map(const Grid<Integer>& mask, Grid<float>& distance_map) {
    if (mask.rows() != distance_map.rows() || mask.cols() != distance_map.cols())
        throw std::invalid_argument("mask and distance map differ in size");
    // Static, so the table is built on the first call only.
    static const DistanceTable table;
    const int rows = mask.rows(), cols = mask.cols();
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= cols; ++j) {
            if (mask(i, j) == 0 || !is_edge_cell(mask, i, j)) continue;
            // Clip the window to the grid, 1-based and inclusive.
            const int r0 = std::max(1, i - kEdgeReach), r1 = std::min(rows, i + kEdgeReach);
            const int c0 = std::max(1, j - kEdgeReach), c1 = std::min(cols, j + kEdgeReach);
            for (int r = r0; r <= r1; ++r) {
                float* out = &distance_map(r, c0);
                // Row r - i + kEdgeReach of the table matches grid row r, and the column offset
                // starts the slice where the clipped span starts: j = 10, c0 = 1 gives table
                // column 36. The edge cell itself meets table entry 0.
                const float* d = &table.d[size_t(r - i + kEdgeReach) * kSide + size_t(c0 - j + kEdgeReach)];
                const int len = c1 - c0 + 1;
                for (int c = 0; c < len; ++c) out[c] = std::min(out[c], d[c]);
            }
        }
}

void edge_distance_map(SharedState& state) { edge_distance_map(state.extract.mask, state.distance_map); }

}  // namespace tavrin
