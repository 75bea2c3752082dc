#include "standardised_combination.h"

#include <cmath>
#include <limits>

namespace tavrin::bench {

namespace {

// Role statistics as the intake adds them for a pending cell, in Single like the
// distribution rows: its provisional number matches no other cell's animal, so every
// line counts.
std::vector<RoleStats> role_stats(const ScoreTable& t, bool left) {
    std::vector<double> n(size_t(t.n)), s(size_t(t.n)), ss(size_t(t.n));
    for (int a = 0; a < t.n; ++a)
        for (int b = 0; b < t.n; ++b) {
            if (a == b) continue;
            const double v = t.at(a, b);
            if (std::isnan(v)) continue;
            const size_t k = size_t(left ? a : b);
            n[k] += 1, s[k] += v, ss[k] += v * v;
        }
    std::vector<RoleStats> out(size_t(t.n));
    for (size_t k = 0; k < out.size(); ++k) out[k] = {float(n[k]), float(s[k]), float(ss[k])};
    return out;
}

}  // namespace

ScoreTable standardised_combination(const std::vector<const ScoreTable*>& tables,
                                    const std::vector<ScoreModel>& models, const std::vector<FlankPicture>& pictures,
                                    double prior, const QString& name) {
    const int n = int(pictures.size());
    ScoreTable out;
    out.name = name;
    out.n = n;
    out.score.assign(size_t(n) * size_t(n), std::numeric_limits<double>::quiet_NaN());
    for (size_t k = 0; k < tables.size(); ++k) {
        const ScoreTable& t = *tables[k];
        const std::vector<RoleStats> left = role_stats(t, true), right = role_stats(t, false);
        for (int a = 0; a < n; ++a)
            for (int b = a + 1; b < n; ++b) {
                // The better of the pair's two lines, with its own order of roles.
                const double ab = t.at(a, b), ba = t.at(b, a);
                const bool swapped = !(ab >= ba) && !std::isnan(ba);
                const double v = swapped ? ba : ab;
                if (!(v > 0)) continue;
                const int first = swapped ? b : a, second = swapped ? a : b;
                const double p =
                    normscore(float(v), right[size_t(second)], left[size_t(first)], models[k], prior);
                for (double* cell : {&out.score[size_t(a) * size_t(n) + size_t(b)], &out.score[size_t(b) * size_t(n) + size_t(a)]})
                    if (std::isnan(*cell) || p > *cell) *cell = p;
            }
    }
    return out;
}

}  // namespace tavrin::bench
