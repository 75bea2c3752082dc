#pragma once
// Strivex's entry point: scores extract A against extract B for stripe patterns. Every
// argument by reference, arrays by their first element, in the layouts of
// outside/dotvane/fiducial_layout.h. Spot types choose the map a spot must land on
// (1 top, 3 bottom, 2 either). Score 1 (block-mean correlation, -1: no score) and score
// 2 (spot overlay, 0: no score) as outside/dotvane/fiducial_compare.h describes.
// Returns kCompared, or kBadArguments (scores -1 and 0) for a count out of range or a
// null pointer.
#include "shared/numeric_types.h"

extern "C" tavrin::Long N_FIDUCIAL_STRIPE(
    const tavrin::Long* block_means_a, const tavrin::Long* spot_scores_a, const tavrin::Long* spot_rows_a,
    const tavrin::Long* spot_cols_a, const tavrin::Long* spot_types_a, const tavrin::Long* spot_count_a,
    const tavrin::Long* block_means_b, const tavrin::Long* spot_scores_b, const tavrin::Long* spot_rows_b,
    const tavrin::Long* spot_cols_b, const tavrin::Long* spot_types_b, const tavrin::Long* spot_count_b,
    const tavrin::Long* seeds_a, const tavrin::Long* seed_count_a, const tavrin::Long* top_map_b,
    const tavrin::Long* bot_map_b, double* score1, double* score2);
