/*
 * Decides which name of a results line is the pending one, and encodes that choice as a digit just
 * below a score's eighth decimal.
 */
#include "compare/pair_orientation.h"

#include <charconv>
#include <cmath>

namespace tavrin {

bool pair_is_swapped(ResultsBlock block, const QString& first, const QString& second) {
    if (block == ResultsBlock::LibraryPending) return true;
    return block == ResultsBlock::PendingPending && QString::compare(first, second, Qt::CaseSensitive) > 0;
}

double tagged_score(double score, bool swapped) {
    // Rounded through decimal text, like formatting with eight fixed decimals.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, score, std::chars_format::fixed, 8);
    double rounded = score;
    if (res.ec == std::errc()) std::from_chars(buf, res.ptr, rounded);
    return rounded + (swapped ? kSwappedTag : kFileOrderTag);
}

bool tagged_score_is_swapped(double stored) {
    // E.g. 0.12345678 swapped is stored as 0.123456781; scaled by 1e9 it ends in the digit 1.
    double units = std::nearbyint(stored * 1e9);
    return std::fmod(std::fabs(units), 10.0) == 1.0;
}

}  // namespace tavrin
