// pairscanx fingerprint pairs per second on one core: a run of 200 pending against
// 200 library fingerprints (held in memory, so the figure is the comparison itself,
// grid preparation included).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include "outside/pairscanx/scan_run.h"

using namespace tavrin::pairscanx;

namespace {

BlockSource smooth_source(std::mt19937& rng) {
    std::uniform_real_distribution<double> phase(0, 6.28), freq(0.05, 0.35);
    std::uniform_int_distribution<int> mask(0, 9);
    double f[4], p[4];
    for (int k = 0; k < 4; ++k) {
        f[k] = freq(rng);
        p[k] = phase(rng);
    }
    BlockSource s;
    s.rows = s.cols = 64;
    s.pool_rows = s.pool_cols = 2;
    s.blocks.resize(64 * 64);
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c) {
            const double v = std::sin(f[0] * r + p[0]) + std::cos(f[1] * c + p[1]) + std::sin(f[2] * (r + c) + p[2]);
            s.blocks[size_t(r * 64 + c)] = (r < 8 && mask(rng) < 5) ? kMaskedBlock : std::uint8_t(31 + 10 * v);
        }
    return s;
}

}  // namespace

int main() {
    std::mt19937 rng(3);
    std::map<std::string, BlockSource> files;
    std::vector<std::string> pending, library;
    for (int k = 0; k < 200; ++k) {
        pending.push_back("p" + std::to_string(k));
        library.push_back("l" + std::to_string(k));
        files["f/" + pending.back()] = smooth_source(rng);
        files["f/" + library.back()] = smooth_source(rng);
    }
    const PrintLoader loader = [&](const std::string& path, BlockSource& out, std::string&) {
        out = files.at(path);
        return true;
    };
    ScanJob job{"f", "", "f", "", "", "", false};
    const auto start = std::chrono::steady_clock::now();
    const std::string text = scan_lines(job, pending, library, ScanSettings{}, loader);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double pairs = double(pending.size() * library.size());
    std::printf("pairscanx, 64 x 64 block fingerprints, 200 x 200: %.0f pairs in %.3f s, %.1f us per pair, %.0f pairs "
                "per second (%zu bytes of results)\n",
                pairs, s, 1e6 * s / pairs, pairs / s, text.size());
}
