// Rank-1 rates of the old-style (pairscanx) and key-point (Rankmill) comparisons on
// synthetic animals: 50 animals by 3 sightings, dotted and striped.
#include <chrono>
#include <cstdio>
#include "support/old_and_keys_rates.h"

using namespace tavrin::testing;

int main() {
    for (PatternKind kind : {PatternKind::Dots, PatternKind::Stripes}) {
        SyntheticOptions o;
        o.kind = kind;
        const auto start = std::chrono::steady_clock::now();
        const RankOneRates r = old_and_keys_rank_one(make_synthetic_sightings(o));
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s, %d sightings: rank-1 old-style %.1f %%, key points %.1f %% (%.0f key points per extract; "
                    "%.1f s)\n",
                    kind == PatternKind::Dots ? "dots" : "stripes", r.sightings, 100 * r.old_style_rate(),
                    100 * r.key_point_rate(), r.mean_key_points, s);
    }
}
