#pragma once
// The match table that N_LISTMATCHES fills: 100 rows of 8 Doubles, stored column by
// column (value v of row r at [r + 100 * v], counted from 0). One row per consistent
// match, best descriptor distance first; the rows after the match count hold zeros.
namespace tavrin::rankmill {

inline constexpr int kMatchTableRows = 100;
inline constexpr int kMatchTableColumns = 8;

enum MatchColumn {
    kKeyInFirst = 0,   // key point number in extract 1, from 1
    kKeyInSecond = 1,  // key point number in extract 2, from 1
    kRowFirst = 2,
    kColumnFirst = 3,
    kRowSecond = 4,
    kColumnSecond = 5,
    kDescriptorDistance = 6,
    kResidual = 7,     // pixels from where the transform puts the point
};

enum MatchStatus : int {
    kMatchOk = 0,
    kBadArguments = 1,   // a null pointer or a negative or huge key count
    kBadParameters = 2,  // bin counts or widths that cannot be used
    kMatcherFailed = 3,  // out of memory or another failure inside the matcher
};

// Key counts above this are refused rather than searched.
inline constexpr int kMaxKeyCount = 100000;

}  // namespace tavrin::rankmill
