#pragma once
// Dotvane's entry point: scores extract A against extract B for dot patterns (and
// all-green aspects). Every argument by reference, arrays by their first element, in
// the layouts of fiducial_layout.h. Score 1 as fiducial_compare.h describes (-1: no
// score). Returns kCompared, or kBadArguments (score 1 then -1) for a count out of
// range or a null pointer.
#include "shared/numeric_types.h"

extern "C" tavrin::Long N_FIDUCIAL_DOTS(const tavrin::Long* block_means_a, const tavrin::Long* spot_scores_a,
                                        const tavrin::Long* spot_rows_a, const tavrin::Long* spot_cols_a,
                                        const tavrin::Long* spot_count_a, const tavrin::Long* block_means_b,
                                        const tavrin::Long* spot_scores_b, const tavrin::Long* spot_rows_b,
                                        const tavrin::Long* spot_cols_b, const tavrin::Long* spot_count_b,
                                        const tavrin::Long* seeds_a, const tavrin::Long* seed_count_a,
                                        const tavrin::Long* top_map_b, double* score1);
