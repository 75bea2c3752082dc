#pragma once
// Nearest and second-nearest descriptor of one key list for every key point of
// another, by squared Euclidean distance, searched exhaustively (a few hundred key
// points a side; the distance kernel is vectorised).
#include <vector>
#include "key_list.h"

namespace tavrin::rankmill {

struct NearestTwo {
    int best = -1;        // index into the searched list; -1 when it is empty
    double d1 = 0;        // squared distance to the nearest
    double d2 = 0;        // squared distance to the second nearest (infinite if none)
};

std::vector<NearestTwo> nearest_two(const KeyList& from, const KeyList& in);

// The same search without the vector unit, for lists of small values (tests compare
// the two).
std::vector<NearestTwo> nearest_two_plain(const KeyList& from, const KeyList& in);

}  // namespace tavrin::rankmill
