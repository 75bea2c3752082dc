#pragma once
// standardise: one `temp` candidate row per (pending cell, other cell) pair of the
// `pretemp` rows of an aspect and side, carrying the match probability ("standardise"
// ticked) or the best raw score. Runs inside the intake's transaction.
#include <QString>
#include "compare/compare_run.h"

namespace tavrin {

// Returns the number of `temp` rows written. Without a usable `stats` row (missing,
// a deviation of 0 or below, p outside 0..1) or with a prior that is not a number
// strictly between 0 and 1, a message says so and the raw scores, or the prior
// .0005, are used instead.
long long standardise(CompareRun& run, const QString& aspect, const QString& side, const QString& letter);

}  // namespace tavrin
