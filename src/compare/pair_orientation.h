#pragma once
// Which cell of a results line is the pending one, and the role tag that the intake
// adds to a stored score so that standardisation can tell the roles apart again.
#include <QString>
#include "compare/results_file.h"

namespace tavrin {

// Tags below the eighth decimal: file order (pending cell named first) and swapped.
inline constexpr double kFileOrderTag = 2e-9;
inline constexpr double kSwappedTag = 1e-9;

// True when the pending cell of the pair is the second name: always in a
// library-pending block, and in a pending-pending block when the first name sorts
// after the second (binary comparison).
bool pair_is_swapped(ResultsBlock block, const QString& first, const QString& second);

// The score rounded to eight decimals plus the tag of its orientation.
double tagged_score(double score, bool swapped);

// Reads the tag back from a stored score: true when it carries the swapped tag. Any
// other final digit is read as file order.
bool tagged_score_is_swapped(double stored);

}  // namespace tavrin
