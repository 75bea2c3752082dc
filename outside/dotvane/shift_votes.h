#pragma once
// The shifts that A's seed vertices vote for (seed_alignment.h): each pair of a vertex
// and a B spot within reach votes for the shift between them, in bins of 4 cells. Where
// masks or a poorly repeating pattern (stripe ends and forks) leave few whole triangles,
// the vertices that did repeat still agree on the shift; the polish then finds the
// rotation and scale.
#include <array>
#include <cstdint>

#include "outside/dotvane/fiducial_layout.h"
#include "outside/dotvane/similarity.h"

namespace tavrin::fiducial {

class ShiftVotes {
public:
    // Vertex v at pa[v] votes with the B spots near[v][0 .. n_near[v] - 1].
    ShiftVotes(const ExtractView& b, int n_vertices, const Point* pa, const std::array<std::uint8_t, kSpotSlots>* near,
               const int* n_near);
    // The strongest shift left (3 by 3 bins, at least three votes), as the mean of its
    // votes; its bins are then spent. False when none is left.
    bool next(Point& shift);

private:
    static constexpr double kBin = 4;
    static constexpr int kHalf = 7;  // bins each side of no shift: up to 28 cells
    static constexpr int kSide = 2 * kHalf + 1;
    std::array<std::array<float, kSide>, kSide> votes_{};
    std::array<std::array<Point, kSide>, kSide> sums_{};
};

}  // namespace tavrin::fiducial
