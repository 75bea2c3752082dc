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
    // Measured on the sample's own animals by bench/sample_stats (sample_stats_bench):
    // a sample project made as tavrin-sample makes it, its eight new sightings
    // extracted as the library is, and every pair of its 24 pattern cells scored by
    // the comparison drivers with the sample's settings (measured_score_model of
    // sample_pair_scores, rounded to four decimals). The test SampleScoreModels
    // measures them again and fails when the drivers no longer give these figures.
    // The dot comparator gives no spot-overlay score, so "Back" has no "s".
    return {
        {"Flank", "a", 0.8392, 0.0862, 0.2036, 0.0500, 0.001},
        {"Flank", "c", 0.8411, 0.0826, 0.2008, 0.0500, 0.001},
        {"Flank", "s", 0.7138, 0.1700, 0.3664, 0.1481, 0.4583},
        {"Flank", "k", 0.6784, 0.0796, 0.2220, 0.1020, 0.001},
        {"Back", "a", 0.8924, 0.1204, 0.2001, 0.0500, 0.001},
        {"Back", "c", 0.9234, 0.1091, 0.0954, 0.0803, 0.001},
        {"Back", "k", 0.9577, 0.0500, 0.2169, 0.0964, 0.001},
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

ScoreModel measured_score_model(const PairScoreSet& scores) {
    return score_model_of(scores.aspect, scores.letter, scores.same, scores.other);
}

}  // namespace tavrin::sample
