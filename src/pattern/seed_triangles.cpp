/*
 * Picks well-spread spot triangles, one per square window over the extract, and keeps the distinct
 * ones as seed sets. Each window's non-excluded spots, in table order, go to window_triangle,
 * which anchors on the first spot and seeks two partners at a shrinking distance.
 */
#include "seed_triangles.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "file_layouts.h"

namespace tavrin {

namespace {

// number is the spot's 1-based position in the table; the triangle is returned in these numbers.
struct WindowSpot {
    int number;
    Single row, col;
};

float distance(const WindowSpot& a, const WindowSpot& b) {
    const float dr = a.row - b.row, dc = a.col - b.col;
    return std::sqrt(dr * dr + dc * dc);
}

// Triangle of one window's spots (at least three), as spot numbers.
std::array<Integer, 3> window_triangle(const std::vector<WindowSpot>& w, int start_distance) {
    const int n = int(w.size());
    const WindowSpot& first = w[0];
    int second = n - 1;  // 1-based list positions
    int third = 0;       // 0: none yet
    int d = start_distance;
    // Distances tried run from start_distance - 10 down to 10 in steps of 10: with 100 that is 90,
    // 80, ..., 10; with a start of 10 or less no round runs and the last two spots are taken.
    while (third == 0 && d > 10) {
        d -= 10;
        const float dist = float(d);
        second = n - 1;
        for (int p = 1; p <= n - 2; ++p)
            if (distance(w[size_t(p - 1)], first) > dist) {
                second = p;
                break;
            }
        const WindowSpot& s = w[size_t(second - 1)];
        for (int p = second + 1; p <= n - 1; ++p) {
            const WindowSpot& c = w[size_t(p - 1)];
            // det is twice the signed area of first, second and candidate, so a partner must make
            // a triangle of area above 2500.
            const float det = (c.row - first.row) * (s.col - first.col) - (c.col - first.col) * (s.row - first.row);
            if (distance(c, first) > dist && distance(c, s) > dist && std::fabs(det) > kLeastDoubledArea) {
                third = p;
                break;
            }
        }
    }
    if (third == 0) third = n;  // no spread triple even at 10: keep the last spot
    return {Integer(first.number), Integer(w[size_t(second - 1)].number), Integer(w[size_t(third - 1)].number)};
}

}  // namespace

SeedWindows seed_windows(int show_n_spots) {
    if (show_n_spots <= 40) return SeedWindows{192, {0, 64, 0}, 2, 100};
    return SeedWindows{128, {0, 64, 128}, 3, 50};
}

SeedOutcome place_seeds(const SpotTable& spots, int v, int show_n_spots, int border_width, SeedSets& seeds) {
    const int margin = int(round_half_even(border_width * 1.5));
    const SeedWindows win = seed_windows(show_n_spots);
    v = std::clamp(v, 0, spots.spot_count);

    SeedOutcome outcome;
    outcome.start_distance = win.start_distance;
    seeds = SeedSets{};
    std::vector<WindowSpot> list;
    for (int ia = 0; ia < win.n_starts; ++ia)
        for (int ib = 0; ib < win.n_starts; ++ib) {
            const int a = win.starts[ia], b = win.starts[ib];
            // Bounds are exclusive: with border width 10 the margin is 15, so the 192 window at 64
            // keeps rows strictly between 64 and 250.
            const int row_lo = std::max(a, margin), row_hi = std::min(a + win.size + 1, 265 - margin);
            const int col_lo = std::max(b, margin), col_hi = std::min(b + win.size + 1, 265 - margin);
            list.clear();
            for (int k = 1; k <= v; ++k) {
                const Spot& s = spots[k];
                if (s.excluded == kSeedExcluded) continue;
                if (s.row > float(row_lo) && s.row < float(row_hi) && s.col > float(col_lo) && s.col < float(col_hi))
                    list.push_back({k, s.row, s.col});
            }
            if (list.size() < 3) continue;
            const auto triangle = window_triangle(list, win.start_distance);
            ++outcome.windows_yielding;
            // A triangle already stored is not added again, and once the capacity is reached
            // further ones are dropped, though the window still counts as yielding.
            const bool known = std::any_of(seeds.sets.begin(), seeds.sets.begin() + seeds.seed_set_count,
                                           [&](const auto& s) { return s == triangle; });
            if (!known && seeds.seed_set_count < SeedSets::kCapacity) seeds.sets[size_t(seeds.seed_set_count++)] = triangle;
        }
    return outcome;
}

}  // namespace tavrin
