/*
 * Maps a click on a spot picture to edits of the spot table: finding the nearest counted spot,
 * inserting a spot just after the counted ones, removing one, and setting or clearing seed flags.
 * Every function that takes v clamps it to 0..spot_count, directly or through
 * nearest_counted_spot. add_spot and delete_spot return the new v so the caller keeps the number
 * of shown spots in step with the table.
 */
#include "spot_edits.h"

#include <algorithm>
#include <cmath>
#include "seed_triangles.h"

namespace tavrin {

int nearest_counted_spot(const SpotTable& spots, int v, float x, float y) {
    v = std::clamp(v, 0, spots.spot_count);
    int best = 0;
    float best_d2 = 0;
    for (int k = 1; k <= v; ++k) {
        const float dx = x - spots[k].col, dy = y - spots[k].row;
        const float d2 = dx * dx + dy * dy;
        // best == 0 takes the first spot at any distance. The strict < then keeps the earlier spot
        // on ties.
        if (best == 0 || d2 < best_d2) {
            best = k;
            best_d2 = d2;
        }
    }
    // Squared distances avoid a root: a spot exactly 100 pixels away (d2 = 10000) is out of reach.
    return best != 0 && best_d2 < kSpotReachSquared ? best : 0;
}

AddedSpotType added_spot_type(int shift_state) {
    return shift_state == 1 ? AddedSpotType::Light : AddedSpotType::Dark;
}

bool click_on_spot_grid(float x, float y) {
    auto inside = [](float v) {
        const float r = std::nearbyint(v);  // halves to even, like the file's bytes
        return r >= 1.0f && r <= 255.0f;
    };
    return inside(x) && inside(y);
}

int add_spot(SpotTable& spots, int v, float x, float y, AddedSpotType type) {
    if (spots.full()) return -1;
    v = std::clamp(v, 0, spots.spot_count);
    const int at = v + 1;
    Single score = 0;
    if (at <= spots.spot_count)
        score = spots[at].score;
    else if (v >= 1)
        score = spots[v].score;
    // Rows move from the bottom up so none is overwritten before it is copied. Example: v 3 and
    // spot_count 5 copy row 5 to 6, then 4 to 5, and the new spot takes row 4 with the old row 4's
    // score.
    for (int k = spots.spot_count; k >= at; --k) spots[k + 1] = spots[k];
    ++spots.spot_count;
    // Row gets y and column gets x, and the seed flag starts at 0.
    spots[at] = Spot{score, y, x, Single(static_cast<int>(type)), 0};
    return v + 1;
}

int delete_spot(SpotTable& spots, int v, float x, float y) {
    v = std::clamp(v, 0, spots.spot_count);
    const int i = nearest_counted_spot(spots, v, x, y);
    if (i == 0) return v;
    for (int k = i; k < spots.spot_count; ++k) spots[k] = spots[k + 1];
    // The freed last row is blanked before the count shrinks.
    spots[spots.spot_count] = Spot{};
    --spots.spot_count;
    // The removed spot is always a counted one, so v drops by exactly one.
    return v - 1;
}

int exclude_spot_from_seeds(SpotTable& spots, int v, float x, float y) {
    const int i = nearest_counted_spot(spots, v, x, y);
    if (i != 0) spots[i].excluded = kSeedExcluded;
    return i;
}

void clear_seed_exclusions(SpotTable& spots) {
    for (Spot& s : spots.rows) s.excluded = 0;
}

}  // namespace tavrin
