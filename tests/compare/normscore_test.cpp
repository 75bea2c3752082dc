#include <gtest/gtest.h>

#include <cmath>
#include "compare/normscore.h"

using namespace tavrin;

namespace {
const ScoreModel kModel{0.6, 0.1, 0.2, 0.1, 0.1};
const RoleStats kFew{};  // falls back to the model

// Stats of n scores all equal to v, plus a spread d on half of them.
RoleStats spread(int n, double mean, double sd) {
    // sum and sum of squares for a sample with that mean and sd
    double s = n * mean;
    double ss = (n - 1) * sd * sd + s * s / n;
    return {float(n), float(s), float(ss)};
}

double reference(double score, double mu, double sigma, const ScoreModel& m, double pm) {
    double z = std::max(score, mu);
    auto d = [](double x, double a, double b) { return std::exp(-0.5 * std::pow((x - a) / b, 2)) / b; };
    double mix = (1 - m.p) * d(z, m.rmu_match, m.sigma_match) + m.p * d(z, m.rmu_nonmatch, m.sigma_nonmatch);
    return pm / (pm + (1 - pm) * d(z, mu, sigma) / mix);
}
}  // namespace

TEST(Normscore, WorkedValuesWithBothSidesFallingBack) {
    EXPECT_NEAR(normscore(0.6f, kFew, kFew, kModel, 0.0005), 0.999647, 5e-7);
    EXPECT_NEAR(normscore(0.1f, kFew, kFew, kModel, 0.0005), 0.0000354786, 5e-11);
    // Both sides fall back: mu = rmu_nonmatch, sigma = sigma_nonmatch / sqrt 2.
    EXPECT_NEAR(normscore(0.45f, kFew, kFew, kModel, 0.0005),
                reference(double(0.45f), 0.2, 0.1 / std::sqrt(2.0), kModel, 0.0005), 1e-12);
}

TEST(Normscore, SideStatisticsAndTheirFallbacks) {
    const RoleStats own = spread(40, 0.3, 0.05);
    struct Case {
        const char* name;
        RoleStats right, left;
        double mean_f, sd_f, mean_p, sd_p;
    } cases[] = {
        {"both own", own, own, 0.3, 0.05, 0.3, 0.05},
        {"19 scores fall back", spread(19, 0.3, 0.05), own, 0.2, 0.1, 0.3, 0.05},
        {"score sum 0 falls back", {30, 0, 5}, own, 0.2, 0.1, 0.3, 0.05},
        {"negative variance keeps mean", own, {25, 5, 0.5}, 0.3, 0.05, 0.2, 0.1},
        {"zero variance keeps mean", own, {25, 10, 4}, 0.3, 0.05, 0.4, 0.1},
    };
    for (const Case& c : cases) {
        double vf = c.sd_f * c.sd_f, vp = c.sd_p * c.sd_p;
        double mu = (c.mean_p * vf + c.mean_f * vp) / (vf + vp);
        double sigma = c.sd_f * c.sd_p / std::sqrt(vf + vp);
        double got = normscore(0.55f, c.right, c.left, kModel, 0.0005);
        EXPECT_NEAR(got, reference(double(0.55f), mu, sigma, kModel, 0.0005), 1e-6 * got + 1e-12) << c.name;
    }
}

TEST(Normscore, FarTailsGiveAFiniteProbability) {
    // Densities underflow to 0 far from every mean; the result stays a probability.
    for (float score : {50.0f, 1e6f, -1e6f}) {
        double r = normscore(score, kFew, kFew, kModel, 0.0005);
        EXPECT_TRUE(std::isfinite(r)) << score;
        EXPECT_GE(r, 0.0);
        EXPECT_LE(r, 1.0);
    }
    EXPECT_NEAR(normscore(50.0f, kFew, kFew, kModel, 0.0005), 1.0, 1e-9);  // far above: a match
    ScoreModel only_match{0.6, 0.1, 0.2, 0.1, 0.0};
    EXPECT_TRUE(std::isfinite(normscore(1e6f, kFew, kFew, only_match, 0.0005)));
}

TEST(Normscore, ModelAndPriorValidity) {
    EXPECT_TRUE(kModel.usable());
    EXPECT_FALSE(ScoreModel{}.usable());  // the all-zero model of a missing stats row
    EXPECT_FALSE((ScoreModel{0.6, 0, 0.2, 0.1, 0.1}.usable()));
    EXPECT_FALSE((ScoreModel{0.6, 0.1, 0.2, -0.1, 0.1}.usable()));
    EXPECT_FALSE((ScoreModel{0.6, 0.1, 0.2, 0.1, 1.5}.usable()));
    EXPECT_FALSE((ScoreModel{NAN, 0.1, 0.2, 0.1, 0.1}.usable()));

    EXPECT_EQ(parse_prior(".0005"), 0.0005);
    EXPECT_EQ(parse_prior(" 0.25 "), 0.25);
    EXPECT_EQ(parse_prior("1e-3"), 0.001);
    for (const char* bad : {"", "abc", "0", "1", "-0.1", "0,0005", "nan"}) EXPECT_FALSE(parse_prior(bad)) << bad;
}
