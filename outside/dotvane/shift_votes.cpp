/*
 * Collects the shifts that A's seed vertices vote for against nearby B spots in 4-cell bins, then
 * hands out the densest 3 by 3 clusters one call at a time. The constructor fills per-bin vote
 * counts and shift sums; each next() takes the strongest window, returns its mean shift and clears
 * its votes so the next call finds another cluster.
 */
#include "outside/dotvane/shift_votes.h"

#include "outside/dotvane/overlay_scan.h"

namespace tavrin::fiducial {

ShiftVotes::ShiftVotes(const ExtractView& b, int n_vertices, const Point* pa,
                       const std::array<std::uint8_t, kSpotSlots>* near, const int* n_near) {
    for (int v = 0; v < n_vertices; ++v)
        for (int k = 0; k < n_near[v]; ++k) {
            const Point shift = spot_point(b, near[v][size_t(k)]) - pa[v];
            // For example, a shift of (9.9, -30) gives bins 2 + 7 = 9 and -7 + 7 = 0.
            const int r = nearest_cell(shift.real() / kBin) + kHalf, c = nearest_cell(shift.imag() / kBin) + kHalf;
            // Shifts more than kHalf bins from no shift in either direction cast no vote.
            if (r < 0 || c < 0 || r > 2 * kHalf || c > 2 * kHalf) continue;
            votes_[size_t(r)][size_t(c)] += 1;
            sums_[size_t(r)][size_t(c)] += shift;
        }
}

bool ShiftVotes::next(Point& shift) {
    // Votes are whole numbers, so a window must hold at least three to beat 2.5.
    float top = 2.5f;
    int tr = -1, tc = -1;
    // The 3 by 3 sums as sums of three across, three down: votes are whole numbers,
    // exact in any order.
    std::array<std::array<float, kSide>, kSide> across{};
    for (int r = 0; r < kSide; ++r)
        for (int c = 1; c < kSide - 1; ++c)
            across[size_t(r)][size_t(c)] =
                votes_[size_t(r)][size_t(c - 1)] + votes_[size_t(r)][size_t(c)] + votes_[size_t(r)][size_t(c + 1)];
    for (int r = 1; r < kSide - 1; ++r)
        for (int c = 1; c < kSide - 1; ++c) {
            const float v = across[size_t(r - 1)][size_t(c)] + across[size_t(r)][size_t(c)] + across[size_t(r + 1)][size_t(c)];
            if (v > top) top = v, tr = r, tc = c;
        }
    if (tr < 0) return false;
    Point sum{0, 0};
    float n = 0;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) {
            sum += sums_[size_t(tr + i)][size_t(tc + j)];
            n += votes_[size_t(tr + i)][size_t(tc + j)];
            votes_[size_t(tr + i)][size_t(tc + j)] = 0;
        }
    // n equals the winning window's total, above 2.5, so the division never meets zero.
    shift = sum / double(n);
    return true;
}

}  // namespace tavrin::fiducial
