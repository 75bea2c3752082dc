// New-style comparison on synthetic animals: rank-1 rates, score distributions and
// throughput of the dot and stripe comparators.
//
//   new_style_bench [animals] [sightings] [--batch] [--library N] [--only stripes|dots]
//                   [--seed N] [--dump FILE]
//
// Every sighting is compared with every other (both orders). Rank 1: the best-scoring
// other sighting belongs to the same animal. --batch also times 200 pending extracts
// against 2,000 library extracts (ten library batches of 200, both orders, as the
// driver runs them). --library N times one pending extract against N library extracts
// in batches of 200, both orders, as the driver runs them: every library extract is new
// to the comparator's caches, B in one order and A in the other. --dump writes every
// score (exact, hexadecimal) to FILE, to check that a change keeps them.
#include <QString>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include "compare/compare_extract_sets.h"
#include "outside/dotvane/comparison_scope.h"
#include "support/synthetic_animals.h"
#include "support/synthetic_extracts.h"

using namespace tavrin;
using namespace tavrin::testing;
using Clock = std::chrono::steady_clock;

namespace {

// CPU time of this thread: what one core spends, honest on a shared machine.
double thread_cpu_s() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Stats {
    double n = 0, sum = 0, sum2 = 0, lo = 1e9, hi = -1e9;
    void add(double v) {
        n += 1, sum += v, sum2 += v * v;
        lo = std::min(lo, v), hi = std::max(hi, v);
    }
    double mean() const { return n ? sum / n : 0; }
    double sd() const { return n > 1 ? std::sqrt(std::max(0.0, (sum2 - sum * sum / n) / (n - 1))) : 0; }
};

void print_stats(const char* what, const Stats& s) {
    std::printf("    %-28s n=%6.0f mean=%7.4f sd=%6.4f min=%7.4f max=%7.4f\n", what, s.n, s.mean(), s.sd(), s.lo, s.hi);
}

// `total` library extracts against `pending` in batches of 200, both orders, as the
// driver runs them: the library set is filled from the herd's extracts over and over,
// each batch's slots with other extracts than the batch before (library extract k is
// herd extract (k + k / 200 + 7) mod n), so that every extract is new to the
// comparators' caches as a library's distinct extracts are; one comparison scope covers
// both orders of a batch.
void against_library(const ExtractSet& pending, const ExtractSet& herd, int total, ComparatorKind kind,
                     const PairLineRule& rule, const PairLineWriter& write) {
    ExtractSet library;
    for (int k = 0; k < total;) {
        library.clear();
        for (int i = 0; i < 200 && k < total; ++i, ++k)
            library.add(QString("l%1").arg(k)) = herd.extract(1 + (k + k / 200 + 7) % herd.n_files());
        const fiducial::ComparisonScope unchanged;
        compare_extract_sets(pending, library, kind, rule, write);
        compare_extract_sets(library, pending, kind, rule, write);
    }
}

struct Options {
    int animals = 50, sightings = 3;
    bool batch = false;
    int library = 0;
    unsigned seed = 1;
    const char* only = nullptr;
    std::FILE* dump = nullptr;
};

void run(PatternKind pattern, const Options& opt) {
    const int animals = opt.animals, sightings = opt.sightings;
    const unsigned seed = opt.seed;
    const bool batch = opt.batch;
    const bool stripes = pattern == PatternKind::Stripes;
    SyntheticOptions o;
    o.kind = pattern;
    o.animals = animals;
    o.sightings = sightings;
    o.seed = seed;
    const auto t0 = Clock::now();
    const std::vector<SyntheticSighting> herd = make_synthetic_sightings(o);
    ExtractSet set;
    const SyntheticExtractReport made = make_synthetic_extracts(herd, pattern, set);
    const double make_s = std::chrono::duration<double>(Clock::now() - t0).count();
    const int n = set.n_files();
    const ComparatorKind kind = stripes ? ComparatorKind::Stripes : ComparatorKind::Dots;
    std::printf("%s: %d animals x %d sightings, %d extracts made in %.2f s (%s), mean %.1f spots, %.1f seed sets\n",
                stripes ? "stripes" : "dots", animals, sightings, n, make_s, made.how.c_str(), made.mean_spots,
                made.mean_seeds);

    std::vector<double> s1(size_t(n) * size_t(n), -2), s2(size_t(n) * size_t(n), -2);
    const auto t1 = Clock::now();
    const double c1 = thread_cpu_s();
    long pairs = 0;
    for (int j = 1; j <= n; ++j)
        for (int k = 1; k <= n; ++k) {
            if (j == k) continue;
            const PairScores p = score_pair(set.extract(j), set.extract(k), kind);
            s1[size_t(j - 1) * size_t(n) + size_t(k - 1)] = p.compared ? p.score1 : -2;
            s2[size_t(j - 1) * size_t(n) + size_t(k - 1)] = p.compared ? p.score2 : -2;
            if (opt.dump) std::fprintf(opt.dump, "%d %d %d %a %a\n", j, k, int(p.compared), p.score1, p.score2);
            ++pairs;
        }
    const double secs = std::chrono::duration<double>(Clock::now() - t1).count();
    const double cpu = thread_cpu_s() - c1;
    std::printf("  %ld pairs: %.0f pairs/s CPU (%.1f us/pair), %.0f pairs/s wall (one thread)\n", pairs, pairs / cpu,
                1e6 * cpu / pairs, pairs / secs);

    auto animal_of = [&](int j) { return herd[size_t(j - 1)].animal; };
    auto report = [&](const char* name, const std::vector<double>& score, double none) {
        int rank1 = 0;
        Stats same, other;
        int no_score = 0;
        for (int j = 1; j <= n; ++j) {
            int best = -1;
            double best_score = none;
            for (int k = 1; k <= n; ++k) {
                if (j == k) continue;
                const double v = score[size_t(j - 1) * size_t(n) + size_t(k - 1)];
                if (v <= none) {
                    ++no_score;
                    continue;
                }
                (animal_of(j) == animal_of(k) ? same : other).add(v);
                if (v > best_score) best_score = v, best = k;
            }
            if (best > 0 && animal_of(best) == animal_of(j)) ++rank1;
        }
        std::printf("  %s: rank-1 rate %.1f %% (%d of %d), pairs without a score %d\n", name, 100.0 * rank1 / n, rank1,
                    n, no_score);
        print_stats("same animal", same);
        print_stats("different animals", other);
    };
    // Rank 1 can hide pairs of one animal that were not aligned, as long as another
    // sighting was: those count where a library holds a single sighting.
    int unaligned = 0;
    for (int j = 1; j <= n; ++j)
        for (int k = 1; k <= n; ++k)
            if (j != k && animal_of(j) == animal_of(k) && s1[size_t(j - 1) * size_t(n) + size_t(k - 1)] < 0.5) ++unaligned;
    report("score 1 (block-mean correlation)", s1, -1);
    std::printf("  pairs of one animal with score 1 below 0.5: %d of %d\n", unaligned, n * (sightings - 1));
    if (stripes) report("score 2 (spot overlay)", s2, 0);

    if (opt.library > 0) {
        // One pending against the library: library extract i is a copy of herd extract
        // (i + 7) mod n, as the driver's files would be.
        ExtractSet pending;
        pending.add("p0") = set.extract(1);
        long lines = 0;
        const PairLineRule rule{true, stripes};
        auto write = [&](const QString& a, const QString& b, double v) {
            ++lines;
            if (opt.dump) std::fprintf(opt.dump, "%s %s %a\n", qPrintable(a), qPrintable(b), v);
        };
        const auto t3 = Clock::now();
        const double c3 = thread_cpu_s();
        against_library(pending, set, opt.library, kind, rule, write);
        const double lib_s = std::chrono::duration<double>(Clock::now() - t3).count();
        const double lib_cpu = thread_cpu_s() - c3;
        std::printf("  one pending x %d library (both orders, %d pairs): %.3f s CPU, %.3f s wall, %.1f us/pair CPU, "
                    "%ld lines\n",
                    opt.library, 2 * opt.library, lib_cpu, lib_s, 1e6 * lib_cpu / (2.0 * opt.library), lines);
    }
    if (!batch) return;
    // 200 pending against ten library batches of 200: the library set is filled from the
    // herd's extracts over and over, so every batch holds different names.
    ExtractSet pending;
    for (int i = 0; i < 200; ++i) pending.add(QString("p%1").arg(i)) = set.extract(1 + i % n);
    long lines = 0;
    const auto t2 = Clock::now();
    const double c2 = thread_cpu_s();
    against_library(pending, set, 2000, kind, {true, stripes}, [&](const QString&, const QString&, double) { ++lines; });
    const double batch_s = std::chrono::duration<double>(Clock::now() - t2).count();
    const double batch_cpu = thread_cpu_s() - c2;
    std::printf("  batch: 200 pending x 2,000 library (both orders, 800,000 pairs): %.1f s CPU, %.1f s wall, "
                "%.0f pairs/s CPU, %ld lines\n",
                batch_cpu, batch_s, 800000 / batch_cpu, lines);
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    int pos = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--batch") == 0)
            opt.batch = true;
        else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            opt.seed = unsigned(std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--library") == 0 && i + 1 < argc)
            opt.library = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            opt.only = argv[++i];
        else if (std::strcmp(argv[i], "--dump") == 0 && i + 1 < argc) {
            opt.dump = std::fopen(argv[++i], "w");
            if (!opt.dump) {
                std::fprintf(stderr, "cannot write %s\n", argv[i]);
                return 1;
            }
        } else if (pos++ == 0)
            opt.animals = std::atoi(argv[i]);
        else
            opt.sightings = std::atoi(argv[i]);
    }
    if (!opt.only || std::strcmp(opt.only, "dots") == 0) run(PatternKind::Dots, opt);
    if (!opt.only || std::strcmp(opt.only, "stripes") == 0) run(PatternKind::Stripes, opt);
    if (opt.dump) std::fclose(opt.dump);
    return 0;
}
