#pragma once
// The pair scores that the comparison drivers give the sample's own animals: a sample
// project is made in a scratch folder, its new sightings are extracted as the library
// is, every pattern cell is made pending, and each driver scores every pair of cells
// of one aspect and side into its results file, which is read back (the run leaves it
// in the work folder, as a multi-core instance does) instead of being taken in. The
// scores of each aspect and algorithm letter are split into pairs of one animal and
// pairs of two.
#include <QString>
#include <functional>
#include <vector>

namespace tavrin::sample {

struct PairScoreSet {
    QString aspect;
    QString letter;
    std::vector<double> same;   // both cells show one animal
    std::vector<double> other;  // two different animals
};

struct PairScoreJob {
    QString scratch_folder;     // the sample project is made there; it must not hold one
    QString body_model_source;  // the body model the sample is extracted with
    QString tools_folder;       // MakeKeys and pairscanx
    std::function<void(const QString& step)> progress;
};

// One set per aspect and letter that gave scores, every results line counted (a pair
// scored both ways round counts twice, as the drivers write it). Throws
// std::runtime_error naming what failed.
std::vector<PairScoreSet> sample_pair_scores(const PairScoreJob& job);

}  // namespace tavrin::sample
