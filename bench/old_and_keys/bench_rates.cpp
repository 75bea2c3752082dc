// Rank-1 rates of the old-style (pairscanx) and key-point (Rankmill) comparisons on
// synthetic animals: 50 animals by 3 sightings, dotted and striped.
// bench_old_and_keys_rates [seed ...]: one pair of lines per seed (default 1).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include "support/old_and_keys_rates.h"

using namespace tavrin::testing;

namespace {

// Mean and deviation of one set of pair scores, and its range.
void print_spread(const char* what, const std::vector<double>& v) {
    double sum = 0, sum2 = 0, lo = 1e300, hi = -1e300;
    for (double x : v) sum += x, sum2 += x * x, lo = std::min(lo, x), hi = std::max(hi, x);
    const double n = double(v.size());
    const double mean = n > 0 ? sum / n : 0;
    const double sd = n > 1 ? std::sqrt(std::max(0.0, (sum2 - sum * sum / n) / (n - 1))) : 0;
    std::printf("    %-30s n=%6.0f mean=%9.4f sd=%9.4f min=%9.4f max=%9.4f\n", what, n, mean, sd, lo, hi);
}

// The share of same-animal scores below the different-animal mean plus two
// deviations: the p of a score model.
void print_share_like_other(const char* what, const std::vector<double>& same, const std::vector<double>& other) {
    double sum = 0, sum2 = 0;
    for (double x : other) sum += x, sum2 += x * x;
    const double n = double(other.size());
    if (n < 2 || same.empty()) return;
    const double limit = sum / n + 2 * std::sqrt(std::max(0.0, (sum2 - sum * sum / n) / (n - 1)));
    const auto low = std::count_if(same.begin(), same.end(), [&](double v) { return v < limit; });
    std::printf("    %-30s %.4f of same-animal pairs below %.4f\n", what, double(low) / double(same.size()), limit);
}

}  // namespace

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
            print_spread("old-style same animal", r.old_style_same);
            print_spread("old-style different animals", r.old_style_other);
            print_share_like_other("old-style", r.old_style_same, r.old_style_other);
            print_spread("key points same animal", r.key_point_same);
            print_spread("key points different animals", r.key_point_other);
            print_share_like_other("key points", r.key_point_same, r.key_point_other);
            std::fflush(stdout);
        }
}
