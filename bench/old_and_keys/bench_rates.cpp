// Rank-1 rates of the old-style (pairscanx) and key-point (Rankmill) comparisons on
// synthetic animals: 50 animals by 3 sightings, dotted and striped.
// bench_old_and_keys_rates [seed ...]: one pair of lines per seed (default 1).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include "support/old_and_keys_rates.h"

using namespace tavrin::testing;

int main(int argc, char** argv) {
    std::vector<unsigned> seeds;
    for (int k = 1; k < argc; ++k) seeds.push_back(unsigned(std::strtoul(argv[k], nullptr, 10)));
    if (seeds.empty()) seeds.push_back(1);
    for (unsigned seed : seeds)
        for (PatternKind kind : {PatternKind::Dots, PatternKind::Stripes}) {
            SyntheticOptions o;
            o.kind = kind;
            o.seed = seed;
            const auto start = std::chrono::steady_clock::now();
            const RankOneRates r = old_and_keys_rank_one(make_synthetic_sightings(o));
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("seed %u, %s, %d sightings: rank-1 old-style %.1f %%, key points %.1f %% (%.0f key points "
                        "per extract, %.0f N_LISTMATCHES pairs per second; %.1f s)\n",
                        seed, kind == PatternKind::Dots ? "dots" : "stripes", r.sightings, 100 * r.old_style_rate(),
                        100 * r.key_point_rate(), r.mean_key_points, r.key_point_pairs_per_second, s);
            std::fflush(stdout);
        }
}
