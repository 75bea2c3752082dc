/*
 * Merges spots that lie close together, in rounds, and then ranks the result. Each round calls
 * neardist for every spot and visits the pairs nearest first. A close pair whose two spots are
 * both still free becomes one row at their midpoint, and every other spot is carried over
 * unchanged. The new rows are written to the front of the table at the end of the round. Only
 * score, row, column and type move, through SpotValues, so the excluded flag stays with its row
 * number.
 */
#include "spot_merge.h"

#include "shared/helpers/size_order.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tavrin {
namespace {

// The moving part of a spot row.
struct SpotValues {
    Single score, row, col, type;
};

SpotValues values_of(const Spot& s) { return {s.score, s.row, s.col, s.type}; }

void put(Spot& s, const SpotValues& v) {
    s.score = v.score;
    s.row = v.row;
    s.col = v.col;
    s.type = v.type;
}

Single average(Single a, Single b) { return Single((double(a) + double(b)) / 2.0); }

}  // namespace

// A plain scan of rows 1..n. The strict < keeps the lower number on equal distances and leaves ind
// alone when nothing beats 100000.
Single neardist(const SpotTable& spots, int n, Single row, Single col, int thisind, int& ind) {
    Single best = kNoNeighbourDistance;
    for (int i = 1; i <= n; ++i) {
        if (i == thisind) continue;
        const double dr = double(spots[i].row) - double(row);
        const double dc = double(spots[i].col) - double(col);
        const Single d = Single(std::sqrt(dr * dr + dc * dc));
        if (d < best) {
            best = d;
            ind = i;
        }
    }
    return best;
}

void sort_spots_by_score(SpotTable& spots, int n) { size_order(spots, n, 4, 1, "descending"); }

void merge_close_spots(SpotTable& spots, Single critical_distance) {
    // The callers hand over at most 400 spots; anything beyond that is not merged.
    int count = std::clamp(spots.spot_count, 0, kMaxMergeSpots);

    struct Pair {
        int spot;
        int nearest;  // 0 = none
        Single distance;
    };
    std::vector<Pair> pairs;
    std::vector<SpotValues> merged_table;
    std::vector<char> merged;
    bool any_merged = true;
    // Every merge turns two rows into one, so count falls in each round that merges anything. The
    // loop therefore ends.
    while (any_merged) {
        any_merged = false;
        pairs.clear();
        for (int k = 1; k <= count; ++k) {
            int ind = 0;
            const Single d = neardist(spots, count, spots[k].row, spots[k].col, k, ind);
            pairs.push_back({k, ind, d});
        }
        // The stable sort puts the closest pairs first and keeps ties in spot-number order.
        std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.distance < b.distance; });

        merged.assign(size_t(count) + 1, 0);
        merged_table.clear();
        for (const Pair& p : pairs) {
            const int a = p.spot;
            const int b = p.nearest;
            // A spot without any neighbour is never merged, whatever the critical distance.
            if (b != 0 && !merged[size_t(a)] && !merged[size_t(b)] && p.distance < critical_distance) {
                const Spot& sa = spots[a];
                const Spot& sb = spots[b];
                // Each value is the mean of the pair. Example: spots at (10, 10) and (10, 14) with
                // critical distance 5 lie 4 apart, so they become one spot at (10, 12); types 1
                // and 3 average to 2.
                merged_table.push_back({average(sa.score, sb.score), average(sa.row, sb.row),
                                        average(sa.col, sb.col), average(sa.type, sb.type)});
                merged[size_t(a)] = merged[size_t(b)] = 1;
                any_merged = true;
            }
            if (!merged[size_t(a)]) {
                merged_table.push_back(values_of(spots[a]));
                merged[size_t(a)] = 1;
            }
        }
        // Rows past the new count keep their old values but lie outside the counted range.
        count = int(merged_table.size());
        for (int k = 1; k <= count; ++k) put(spots[k], merged_table[size_t(k - 1)]);
    }

    // The sort comes before the cut so the highest scores survive. Only the kept rows are
    // multiplied by 10.
    sort_spots_by_score(spots, count);
    count = std::min(count, SpotTable::kMaxKept);
    for (int k = 1; k <= count; ++k) spots[k].score *= 10.0f;
    spots.spot_count = count;
}

}  // namespace tavrin
