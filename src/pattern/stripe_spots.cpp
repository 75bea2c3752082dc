/*
 * Finds skeleton junctions and, unless join_only is set, skeleton end points inside the analysis
 * area, and turns each into a scored, typed spot. For each seed, grow_spot_region collects the
 * connected skeleton cells within the border radius, giving a mean response (made into a z-score)
 * and a side balance (made into a type). Rows already in the table are read into a list first, the
 * new spots are appended, and the whole list is stably sorted by score and written back up to the
 * table's capacity. The region grid is shared by all seeds and told apart by a stamp that rises
 * with each seed, so it is never cleared.
 */
#include "stripe_spots.h"

#include <algorithm>
#include <vector>


namespace tavrin {
namespace {

// The cell at which the scan lets waiting events run once.
constexpr int kPumpRow = 45;
constexpr int kPumpCol = 199;

// Gives -1, 0 or 1, so each region cell moves the balance by at most one whatever its distance:
// sign(-7) = -1.
int sign(int x) { return (x > 0) - (x < 0); }

}  // namespace

// The seed itself always counts, even where its image cell is zero; a neighbour joins only if it
// is nonzero, inside the grid, not yet stamped and strictly inside the disc around the seed. With
// border 3 the limit is 9: offset (2,2) gives 8 and joins, offset (3,0) gives 9 and is left out.
SpotRegion grow_spot_region(int sr, int sc, const Grid<Byte>& image, const Grid<Single>& response, int border,
                            bool left_right, Grid<int>& region, int stamp) {
    SpotRegion out;
    out.count = 1;
    out.sum = double(response(sr, sc));
    region(sr, sc) = stamp;

    // Each frame remembers which of its nine neighbours to try next, so the visit order matches a
    // recursive depth-first search while the call depth stays flat.
    struct Frame {
        int r, c, next;
    };
    std::vector<Frame> stack{{sr, sc, 0}};
    const int limit = border * border;
    while (!stack.empty()) {
        // The reference is taken again on each pass because the push_back below may move the
        // frames.
        Frame& fr = stack.back();
        if (fr.next == 9) {
            stack.pop_back();
            continue;
        }
        const int k = fr.next++;
        if (k == 4) continue;  // the centre
        // k runs 0..8 over the 3 by 3 block, rows outer: k = 0 is offset (-1,-1), k = 5 is (0,+1).
        const int r2 = fr.r + k / 3 - 1;
        const int c2 = fr.c + k % 3 - 1;
        // Distance is measured from the seed, not from the current cell, so the region stays
        // within one disc.
        const int dr = r2 - sr;
        const int dc = c2 - sc;
        if (dr * dr + dc * dc >= limit || !image.contains(r2, c2)) continue;
        if (!image(r2, c2) || region(r2, c2) == stamp) continue;
        region(r2, c2) = stamp;
        ++out.count;
        // Cells on the seed's own row (or column, in left_right mode) add 0.
        out.balance += sign(left_right ? dc : dr);
        out.sum += double(response(r2, c2));
        stack.push_back({r2, c2, 0});
    }
    return out;
}

StripeSpotScan find_stripe_spots(const Grid<Byte>& image, const SkeletonPoints& points, const Grid<Single>& response,
                                 double mean, double sd, const AnalysisArea& area, const StripeSpotOptions& options,
                                 SpotTable& spots, const std::function<void()>& pump) {
    const int n = image.rows();
    const int b = area.border;
    // used marks cells that may no longer seed; region holds the stamp of the last seed whose
    // region reached each cell.
    Grid<Byte> used(n, image.cols(), 0);
    Grid<int> region(n, image.cols(), 0);
    int stamp = 0;

    struct Found {
        Single score, row, col, type;
    };
    std::vector<Found> found;
    // Existing rows are kept; a spot_count outside 0..capacity is clamped before they are read.
    for (int k = 1; k <= std::clamp(spots.spot_count, 0, SpotTable::kCapacity); ++k)
        found.push_back({spots[k].score, spots[k].row, spots[k].col, spots[k].type});

    StripeSpotScan scan;
    for (int r = area.first(); r <= area.last(); ++r)
        for (int c = area.first(); c <= area.last(); ++c) {
            // pump runs at most once per scan, and only when that cell lies in the area's range.
            if (r == kPumpRow && c == kPumpCol && pump) pump();
            if (!area.usable(r, c) || used(r, c)) continue;
            const bool junction = points.junctions(r, c) != 0;
            // Junctions always seed, while end points seed only when join_only is off.
            if (!junction && (options.join_only || !points.end_points(r, c))) continue;

            // Points right next to a seed seed nothing, whatever becomes of the seed.
            for (int ur = r - 1; ur <= r + 1; ++ur)
                for (int uc = c - 1; uc <= c + 1; ++uc)
                    if (used.contains(ur, uc)) used(ur, uc) = 1;

            // A fresh stamp lets cells claimed by earlier seeds join this region too.
            const SpotRegion reg =
                grow_spot_region(r, c, image, response, b, options.left_right, region, ++stamp);

            // A spot in the edge band whose stripe runs out towards the edge is cut off
            // by it rather than ending there.
            const bool low = r < 2 * b || (options.left_right && c < 2 * b);
            // With b = 10 and n = 256, a seed on row 15 is low and is dropped if its balance is
            // positive; a seed on row 240 (above 236) is high and is dropped if its balance is
            // negative.
            const bool high = r > n - 2 * b || (options.left_right && c > n - 2 * b);
            if ((low && reg.balance > 0) || (high && reg.balance < 0)) continue;

            // Mean response of the region as a z-score; sd must be positive, as the header
            // requires.
            double score = (reg.sum / reg.count - mean) / sd;
            if (options.black) score = -score;
            Single type = 2;
            if (!options.all_green) {
                // A balance of 7 gives type 1, -6 gives type 3, and 5 gives type 2.
                if (reg.balance >= 6)
                    type = 1;
                else if (reg.balance <= -6)
                    type = 3;
            }
            found.push_back({Single(score), Single(r), Single(c), type});
            ++scan.accepted;
        }

    // Sorting everything found before the cut keeps the 1000 best, as a table without
    // a limit would after its own sort.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.score > b.score; });
    // Earlier rows count towards dropped as well, if the sort pushes them past the capacity.
    const int kept = std::min(int(found.size()), SpotTable::kCapacity);
    scan.dropped = int(found.size()) - kept;
    // The table is indexed from 1.
    for (int k = 1; k <= kept; ++k) {
        const Found& f = found[size_t(k - 1)];
        spots[k].score = f.score;
        spots[k].row = f.row;
        spots[k].col = f.col;
        spots[k].type = f.type;
    }
    spots.spot_count = kept;
    return scan;
}

}  // namespace tavrin
