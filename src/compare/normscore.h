#pragma once
// The posterior probability that a pair shows the same animal, from the pair's own
// non-match distribution (the two cells' statistics), the match/non-match score model
// of table `stats` and a prior match probability.
#include <QString>
#include <optional>

namespace tavrin {

// One `stats` row. Usable only with both deviations above 0 and p within 0..1;
// anything else (also the all-zero model of a missing row) would divide by zero.
struct ScoreModel {
    double rmu_match = 0;
    double sigma_match = 0;
    double rmu_nonmatch = 0;
    double sigma_nonmatch = 0;
    double p = 0;

    bool usable() const;
};

// Count, sum and sum of squares of one cell's scores in one role.
struct RoleStats {
    float n = 0;
    float s = 0;
    float ss = 0;
};

// The prior as typed: a number strictly between 0 and 1, else nothing.
std::optional<double> parse_prior(const QString& text);
inline constexpr double kDefaultPrior = 0.0005;

// `right` is the role statistics of the cell second in the best row (fn, fs, fss),
// `left` of the cell first in it (pn, ps, pss). Requires model.usable() and a prior
// strictly between 0 and 1; the result is then always a finite number in 0..1.
//
// A side falls back to the model's non-match mean and deviation with fewer than 20
// scores or a score sum of 0; a side whose variance comes out 0 or below keeps its
// mean and takes the model's non-match deviation (a zero deviation would make the
// pair's density infinite).
double normscore(float score, const RoleStats& right, const RoleStats& left, const ScoreModel& model,
                 double prior);

}  // namespace tavrin
