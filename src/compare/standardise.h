#pragma once
// standardise: one `temp` candidate row per (pending cell, other cell) pair of an
// intake, carrying the match probability ("standardise" ticked) or the best raw
// score. Runs inside the intake's write transaction, after the role statistics of the
// intake have been written.
#include <QString>
#include <QStringList>
#include "compare/compare_run.h"
#include "compare/distribution_sums.h"
#include "compare/intake_plan.h"

namespace tavrin {

// Returns the number of `temp` rows written. Without a usable `stats` row (missing,
// a deviation of 0 or below, p outside 0..1) or with a prior that is not a number
// strictly between 0 and 1, the raw scores, or the prior .0005, are used instead and
// `warnings` gets a message to show once the write is over. `written_sums`, when
// given, holds rows of `distribution` as this intake wrote them; they are not read again.
long long standardise(CompareRun& run, const IntakePlan& plan, QStringList& warnings,
                      const DistributionSums* written_sums = nullptr);

}  // namespace tavrin
