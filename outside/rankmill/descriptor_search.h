#pragma once
// Nearest and second-nearest descriptor of one key list for every key point of
// another, by squared Euclidean distance, searched exhaustively among the key points
// of the neighbourhood (a few hundred key points a side; the distance kernel is
// vectorised).
#include <vector>
#include "key_list.h"

namespace tavrin::rankmill {

struct NearestTwo {
    int best = -1;        // index into the searched list; -1 when it is empty
    double d1 = 0;        // squared distance to the nearest
    double d2 = 0;        // squared distance to the second nearest (infinite if none)
};

// Where a key point's partner may lie: within `radius` pixels, its orientation within
// `max_turn` radians and its scale within `max_zoom` octaves. Extracts of one animal
// are aligned up to a small turn, zoom and shift, so a partner far off is never the
// right one, and leaving it out keeps repeated patterns (stripes) from making every
// match ambiguous.
struct Neighbourhood {
    bool enabled = false;
    double radius = 0, max_turn = 0, max_zoom = 0;
};

// One of the nearest few descriptors of the searched list for key point `from_index`.
struct Candidate {
    int from_index = 0;
    int index = 0;      // into the searched list
    double d2 = 0;      // squared distance
    int rank = 0;       // 0 for the nearest
};

inline constexpr int kMaxFew = 8;

std::vector<NearestTwo> nearest_two(const KeyList& from, const KeyList& in, const Neighbourhood& near = {});

// The ways the search computes distances of descriptors with small values: the best
// this processor has, plain code, AVX2, AVX-512 with its fused 16-bit multiply-add, and
// the fused byte multiply-add (for lists that hold bytes; others fall back to 16-bit).
// All give the same results; tests compare them.
enum class SearchUnit { Best, Plain, Avx2, Avx512, Bytes };
bool search_unit_available(SearchUnit unit);

// Up to `few` (at most kMaxFew) nearest descriptors within the neighbourhood for every
// key point of `from`, key point after key point, nearest first. A unit this
// processor lacks means the best it has.
std::vector<Candidate> nearest_few(const KeyList& from, const KeyList& in, const Neighbourhood& near, int few,
                                   SearchUnit unit = SearchUnit::Best);

// The same search without the vector unit, for lists of small values (tests compare
// the two).
std::vector<NearestTwo> nearest_two_plain(const KeyList& from, const KeyList& in, const Neighbourhood& near = {});

}  // namespace tavrin::rankmill
