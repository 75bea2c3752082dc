#include "sample_score_models.h"

#include <algorithm>
#include <cmath>
#include <span>
#include "compare/legcode_score.h"

namespace tavrin::sample {

namespace {

constexpr double kMinSigma = 0.05;
constexpr double kMinShare = 0.001;

struct Spread {
    double mean = 0, sd = 0;
};

Spread spread(const std::vector<double>& v) {
    Spread s;
    if (v.empty()) return s;
    double sum = 0, sum2 = 0;
    for (double x : v) sum += x, sum2 += x * x;
    const double n = double(v.size());
    s.mean = sum / n;
    s.sd = v.size() > 1 ? std::sqrt(std::max(0.0, (sum2 - sum * sum / n) / (n - 1))) : 0;
    return s;
}

}  // namespace

std::vector<ScoreModel> image_score_models() {
    // Measured with the benchmarks on synthetic sightings of dotted and striped
    // animals (30 or 50 animals, 3 sightings each, shifted, turned, zoomed, noisy,
    // 10-30 % masked), every pair of sightings both ways:
    //   bench_old_and_keys_rates 1     old-style "a" and key points "k"
    //   new_style_bench 30 3          correlation "c" (score 1), spot overlay "s" (score 2;
    //                                 the dot comparator gives none, so "Back" has no "s")
    // p is the share of same-animal pairs scoring below the different-animal mean plus
    // two deviations (at least 0.001); the new-style bench prints the share below 0.5
    // for "c" and none for "s", whose p is the normal estimate from the two spreads.
    return {
        {"Flank", "a", 0.6720, 0.2141, 0.1522, 0.0510, 0.0433},
        {"Flank", "c", 0.9410, 0.0846, 0.1149, 0.0540, 0.011},
        {"Flank", "s", 0.4492, 0.1305, 0.2526, 0.1001, 0.51},
        {"Flank", "k", 16.5482, 20.7993, 0.1843, 0.3233, 0.0467},
        {"Back", "a", 0.7943, 0.1281, 0.1522, 0.0446, 0.001},
        {"Back", "c", 0.9432, 0.0218, 0.1021, 0.0552, 0.001},
        {"Back", "k", 14.6249, 8.1757, 0.0231, 0.0629, 0.001},
    };
}

ScoreModel legcode_score_model(const std::vector<QStringList>& codes) {
    std::vector<double> same, other;
    for (size_t i = 0; i < codes.size(); ++i)
        for (size_t j = i; j < codes.size(); ++j)
            for (qsizetype a = 0; a < codes[i].size(); ++a)
                for (qsizetype b = 0; b < codes[j].size(); ++b) {
                    if (i == j && b <= a) continue;  // each pair of photos once, never a photo with itself
                    const QString x = codes[i][a], y = codes[j][b];
                    const double v = legcode_score(0, std::span<const QString>(&x, 1), std::span<const QString>(&y, 1));
                    (i == j ? same : other).push_back(v);
                }
    return score_model_of(QStringLiteral("LegCode"), QStringLiteral("h"), same, other);
}

ScoreModel score_model_of(const QString& aspect, const QString& letter, const std::vector<double>& same,
                          const std::vector<double>& other) {
    const Spread m = spread(same), n = spread(other);
    ScoreModel model{aspect, letter, m.mean, std::max(m.sd, kMinSigma), n.mean, std::max(n.sd, kMinSigma), kMinShare};
    const double like_other = model.rmu_nonmatch + 2 * model.sigma_nonmatch;
    if (!same.empty()) {
        const auto low = std::count_if(same.begin(), same.end(), [&](double v) { return v < like_other; });
        model.p = std::max(kMinShare, double(low) / double(same.size()));
    }
    return model;
}

}  // namespace tavrin::sample
