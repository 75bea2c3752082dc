#pragma once
// Which key points of one list a key point of another may match: those within the
// neighbourhood's radius, turn and zoom. The searched list keeps its key points by
// sector of turn and row (key_list.h), so only the sectors within reach are scanned,
// for the band of rows within the radius and then the test itself; the scan comes
// plain and in vector forms that pass exactly the same key points.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "descriptor_search.h"
#include "key_list.h"

namespace tavrin::rankmill {

// What the neighbourhood test compares with: one key point of `from`.
struct Query {
    double row, col, cos_o, sin_o, log2_scale;
    double radius2, min_cos, max_zoom;
    double row_low, row_high;  // the band of rows: row - radius, row + radius
};

// Room past the last candidate that a scan may write into.
inline constexpr std::size_t kScanSlack = 8;

// Appends the key points of at's [first, last) within the band of rows that pass the
// test to out[n...]; returns the new n. The vector forms may write up to kScanSlack
// past it.
using NeighbourScan = std::size_t (*)(const KeyList::ByTurnAndRow& at, const Query& q, std::size_t first,
                                      std::size_t last, int* out, std::size_t n);
std::size_t scan_plain(const KeyList::ByTurnAndRow& at, const Query& q, std::size_t first, std::size_t last, int* out,
                       std::size_t n);
#if defined(__x86_64__) || defined(__i386__)
std::size_t scan_avx2(const KeyList::ByTurnAndRow& at, const Query& q, std::size_t first, std::size_t last, int* out,
                      std::size_t n);  // needs AVX2
std::size_t scan_avx512(const KeyList::ByTurnAndRow& at, const Query& q, std::size_t first, std::size_t last,
                        int* out, std::size_t n);  // needs AVX-512 F and VL

// scan_avx512 that also puts out, beside each key point passed, its entry of `paired`
// (one entry per key point of `at`, in at's order) into paired_out.
std::size_t scan_avx512_paired(const KeyList::ByTurnAndRow& at, const Query& q, std::size_t first, std::size_t last,
                               const std::int32_t* paired, int* out, std::int32_t* paired_out,
                               std::size_t n);  // needs AVX-512 F and VL
#endif

// The key points of `in` that key point i of `from` may match: the first n of `out`,
// returned, in no particular order (the nearest are chosen by distance and index
// alone). `out` only grows, so a search refills it without clearing it. `min_cos` is
// cos(near.max_turn).
std::size_t neighbour_candidates(const KeyList& from, int i, const KeyList& in, const Neighbourhood& near,
                                 double min_cos, std::vector<int>& out, NeighbourScan scan);
#if defined(__x86_64__) || defined(__i386__)
// The same by scan_avx512_paired, with each candidate's value beside it in
// `paired_out`: `by_turn` holds the values in the order of in.by_turn, `by_index` in
// the order of in's key points. Needs AVX-512 F and VL.
std::size_t neighbour_candidates_paired(const KeyList& from, int i, const KeyList& in, const Neighbourhood& near,
                                        double min_cos, const std::int32_t* by_turn, const std::int32_t* by_index,
                                        std::vector<int>& out, std::vector<std::int32_t>& paired_out);
#endif

}  // namespace tavrin::rankmill
