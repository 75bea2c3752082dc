// N_LISTMATCHES pairs per second at about 300 key points per extract (one core).
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>
#include "outside/rankmill/n_listmatches.h"
#include "shared/helpers/random_draws.h"

using tavrin::Long;

namespace {

// Both tables are column-major: column c of point i sits at i + c n, with four columns in loc and
// 128 in desc.
struct Tables {
    Long n = 0;
    std::vector<double> loc;
    std::vector<Long> desc;
};

// SIFT-like key points: descriptors with most values small and a few large.
Tables random_tables(std::mt19937& rng, int n) {
    Tables t;
    t.n = n;
    t.loc.resize(size_t(n) * 4);
    t.desc.resize(size_t(n) * 128);
    for (int i = 0; i < n; ++i) {
        // The first two columns are drawn in [8, 248], the third in [1.2, 10] and the fourth in
        // [-3.14, 3.14].
        t.loc[size_t(i)] = tavrin::draw_between(rng, 8, 248);
        t.loc[size_t(i + n)] = tavrin::draw_between(rng, 8, 248);
        t.loc[size_t(i + 2 * n)] = tavrin::draw_between(rng, 1.2, 10);
        t.loc[size_t(i + 3 * n)] = tavrin::draw_between(rng, -3.14, 3.14);
        // Each descriptor value is an exponential draw, capped at 255 and then truncated to Long.
        for (int d = 0; d < 128; ++d) t.desc[size_t(i + d * n)] = Long(std::min(255.0, tavrin::draw_exponential(rng, 1.0 / 30)));
    }
    return t;
}

}  // namespace

int main() {
    std::mt19937 rng(1);
    std::vector<Tables> sets;
    // Since k < 40, k % 40 is k, so the sets hold 280 to 319 points.
    for (int k = 0; k < 40; ++k) sets.push_back(random_tables(rng, 280 + k % 40));
    Long count = 0;
    double score = 0, table[800];
    const Long bins = 8, rb = 32, cb = 32;
    const double sb = 1.0, tol = 0.5;
    long pairs = 0;
    double checksum = 0;
    const auto start = std::chrono::steady_clock::now();
    // 40 x 40 = 1,600 ordered pairs, each set compared with itself as well.
    for (size_t i = 0; i < sets.size(); ++i)
        for (size_t j = 0; j < sets.size(); ++j) {
            // The smaller set is always passed first; when sizes are equal, sets[i] goes first.
            const Tables& a = sets[i].n <= sets[j].n ? sets[i] : sets[j];
            const Tables& b = sets[i].n <= sets[j].n ? sets[j] : sets[i];
            N_LISTMATCHES(&a.n, a.loc.data(), a.desc.data(), &b.n, b.loc.data(), b.desc.data(), &count, table,
                          &score, &bins, &rb, &cb, &sb, &tol);
            // Summing the scores keeps the result of each call in use and gives a number to
            // compare between runs.
            checksum += score;
            ++pairs;
        }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("N_LISTMATCHES, about 300 key points a side: %ld pairs in %.3f s, %.3f ms per pair, %.0f pairs per "
                "second (checksum %.0f)\n",
                pairs, s, 1000 * s / double(pairs), double(pairs) / s, checksum);
}
