#pragma once
// Cells whose names a results line cannot carry (a comma, a line break, stored bytes
// that are not UTF-8, ...) are left out of a comparison: their lines could not be
// taken in again. The operator is told which and why, once a run.
#include <QString>
#include <vector>
#include "compare/compare_run.h"

namespace tavrin {

enum class CellSet { Pending, Library };

// `cells` without those whose names a results file cannot carry, in order. The ones
// left out are named in one message for the aspect and side of `loop`.
std::vector<QString> carried_cells(CompareRun& run, std::vector<QString> cells, CellSet set, const CompareLoop& loop);

}  // namespace tavrin
