/*
 * Turns a pair's raw score into a match probability. Each cell's role statistics give a normal
 * non-match distribution, and the two are combined into one. Bayes' rule then weighs the pair's
 * density against the model's match/non-match mixture, falling back to log densities when the
 * values underflow in the tails.
 */
#include "compare/normscore.h"

#include <cmath>
#include <limits>

namespace tavrin {

bool ScoreModel::usable() const {
    auto finite = [](double v) { return std::isfinite(v); };
    return finite(rmu_match) && finite(rmu_nonmatch) && finite(sigma_match) && finite(sigma_nonmatch) &&
           sigma_match > 0 && sigma_nonmatch > 0 && p >= 0 && p <= 1;
}

std::optional<double> parse_prior(const QString& text) {
    bool ok = false;
    double v = text.trimmed().toDouble(&ok);  // QString::toDouble uses the C locale
    // The negated test also rejects NaN, and 0 and 1 themselves are refused.
    if (!ok || !(v > 0 && v < 1)) return std::nullopt;
    return v;
}

namespace {

struct SideDistribution {
    double mean;
    double sd;
};

SideDistribution side_distribution(const RoleStats& st, const ScoreModel& m) {
    double n = st.n, s = st.s, ss = st.ss;
    if (n >= 20 && s != 0) {
        double mean = s / n;
        // Sample variance; e.g. n = 20, s = 10, ss = 7 gives mean 0.5 and variance (7 - 5) / 19 =
        // 0.105.
        double variance = (ss - s * s / n) / (n - 1);
        double sd = variance > 0 ? std::sqrt(variance) : m.sigma_nonmatch;
        if (!std::isfinite(mean) || !std::isfinite(sd)) return {m.rmu_nonmatch, m.sigma_nonmatch};
        return {mean, sd};
    }
    return {m.rmu_nonmatch, m.sigma_nonmatch};
}

// log of a normal density without the factor 1/sqrt(2 pi).
double log_density(double z, double mu, double sigma) {
    double u = (z - mu) / sigma;
    return -0.5 * u * u - std::log(sigma);
}

}  // namespace

double normscore(float score, const RoleStats& right, const RoleStats& left, const ScoreModel& m, double pm) {
    SideDistribution f = side_distribution(right, m);
    SideDistribution p = side_distribution(left, m);

    double vf = f.sd * f.sd, vp = p.sd * p.sd;
    // Precision-weighted combination of the two sides; e.g. means 0.2 and 0.4, each with deviation
    // 0.1, give mu 0.3 and sigma 0.0707.
    double mu = (p.mean * vf + f.mean * vp) / (vf + vp);
    double sigma = f.sd * p.sd / std::sqrt(vf + vp);

    // Scores below the pair's mean are raised to it, with the comparison made in float precision.
    double z = float(mu) > score ? mu : double(score);

    double f_pair = std::exp(-0.5 * std::pow((z - mu) / sigma, 2)) / sigma;
    double f_match = std::exp(-0.5 * std::pow((z - m.rmu_match) / m.sigma_match, 2)) / m.sigma_match;
    double f_non = std::exp(-0.5 * std::pow((z - m.rmu_nonmatch) / m.sigma_nonmatch, 2)) / m.sigma_nonmatch;
    double f_mix = (1 - m.p) * f_match + m.p * f_non;

    double ratio;
    if (f_mix > 0 && std::isfinite(f_mix) && std::isfinite(f_pair)) {
        ratio = f_pair / f_mix;
    } else {
        // The densities underflowed far out in the tails: take their ratio in logs.
        double l_pair = log_density(z, mu, sigma);
        double l_match = log_density(z, m.rmu_match, m.sigma_match);
        double l_non = log_density(z, m.rmu_nonmatch, m.sigma_nonmatch);
        double a = m.p < 1 ? std::log1p(-m.p) + l_match : -std::numeric_limits<double>::infinity();
        double b = m.p > 0 ? std::log(m.p) + l_non : -std::numeric_limits<double>::infinity();
        double top = std::max(a, b);
        // Log-sum-exp keeps the mixture finite where both densities underflow.
        double l_mix = top + std::log(std::exp(a - top) + std::exp(b - top));
        ratio = std::exp(l_pair - l_mix);
    }
    // Bayes' rule with prior pm: a ratio of 0 gives 1, and a huge ratio gives nearly 0.
    double result = pm / (pm + (1 - pm) * ratio);
    return std::isfinite(result) ? result : 0.0;
}

}  // namespace tavrin
