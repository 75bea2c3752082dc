#pragma once
// The score models (rows of table `stats`) of the sample project: for each aspect and
// algorithm letter, the mean and deviation of the scores of same-animal pairs and of
// different-animal pairs, and the share of same-animal pairs that score like
// different animals. Standardised scores mean what they say only with models
// measured on animals like the sample's own.
#include <QString>
#include <QStringList>
#include <vector>
#include "sample_pair_scores.h"

namespace tavrin::sample {

struct ScoreModel {
    QString aspect;
    QString letter;
    double rmu_match = 0, sigma_match = 0, rmu_nonmatch = 0, sigma_nonmatch = 0, p = 0;
};

// The models of the image comparisons (old-style "a", correlation "c", spot overlay
// "s", key points "k") of the striped "Flank" and dotted "Back" aspects.
std::vector<ScoreModel> image_score_models();

// The leg-code model ("h"), measured on the given leg codes with the comparison the
// program runs (shift score): `codes[i]` holds the codes of every photo of animal i.
ScoreModel legcode_score_model(const std::vector<QStringList>& codes);

// A model from two sets of pair scores; deviations are kept above a floor, and the
// share p above a floor, so no density of the standardisation can be zero.
ScoreModel score_model_of(const QString& aspect, const QString& letter, const std::vector<double>& same,
                          const std::vector<double>& other);

// The model of one aspect and letter from the pair scores the drivers gave the
// sample's own animals (sample_pair_scores): what image_score_models() holds.
ScoreModel measured_score_model(const PairScoreSet& scores);

}  // namespace tavrin::sample
