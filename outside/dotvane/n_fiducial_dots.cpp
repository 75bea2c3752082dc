/*
 * Dot comparator callable from C: checks the pointers and counts, wraps the caller's arrays in
 * views of A and B without copying, and stores score 1 from compare_fiducial.
 */
#include "outside/dotvane/n_fiducial_dots.h"

#include "outside/dotvane/fiducial_compare.h"

using namespace tavrin;
using namespace tavrin::fiducial;

extern "C" Long N_FIDUCIAL_DOTS(const Long* block_means_a, const Long* spot_scores_a, const Long* spot_rows_a,
                                const Long* spot_cols_a, const Long* spot_count_a, const Long* block_means_b,
                                const Long* spot_scores_b, const Long* spot_rows_b, const Long* spot_cols_b,
                                const Long* spot_count_b, const Long* seeds_a, const Long* seed_count_a,
                                const Long* top_map_b, double* score1) {
    // score1 is checked first, so that every later failure can still leave -1 in it.
    if (!score1) return kBadArguments;
    *score1 = kNoCorrelation;
    if (!spot_count_a || !spot_count_b || !seed_count_a) return kBadArguments;
    // Spot types and both maps stay null for A, which selects the dot path in compare_fiducial.
    ExtractView a{block_means_a, spot_scores_a, spot_rows_a, spot_cols_a, nullptr, int(*spot_count_a),
                  seeds_a, int(*seed_count_a), nullptr, nullptr};
    // B gets its top map but no seeds.
    ExtractView b{block_means_b, spot_scores_b, spot_rows_b, spot_cols_b, nullptr, int(*spot_count_b),
                  nullptr, 0, top_map_b, nullptr};
    if (!view_is_usable(a, true, false) || !view_is_usable(b, false, true)) return kBadArguments;
    *score1 = compare_fiducial(a, b).correlation;
    // Returned even when score 1 is -1, since no score is still a completed comparison.
    return kCompared;
}
