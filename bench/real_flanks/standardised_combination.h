#pragma once
// The score the review ranks with "standardise" and "combine" ticked: each
// comparison's results lines standardised with its `stats` row (normscore) and, per
// pair, the highest of those probabilities.
//
// The `distribution` rows are taken as the library's would stand once every extract
// has been compared with all others, each as a new sighting under its own provisional
// number: the intake then drops no line of it as same-animal, so a cell's left and
// right role statistics hold its scores against every other extract, its own
// animal's included. A pair's candidate row carries its better line (score above 0),
// standardised with the roles of that line.
#include <map>
#include <vector>
#include "compare/normscore.h"
#include "flank_folder.h"
#include "pair_scores.h"

namespace tavrin::bench {

// `models` by table: a table without a model is left out (no usable stats row).
ScoreTable standardised_combination(const std::vector<const ScoreTable*>& tables,
                                    const std::vector<ScoreModel>& models, const std::vector<FlankPicture>& pictures,
                                    double prior, const QString& name);

}  // namespace tavrin::bench
