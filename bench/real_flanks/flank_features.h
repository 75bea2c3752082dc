#pragma once
// What "Save extract" files for each flank extract, made in memory the way the program
// makes it and read back the way each comparison reads it: the compnew extract (new
// style), the fingerprint's block grid (old style) and the key points.
#include <QString>
#include <vector>
#include "compare/extract_set.h"
#include "compare/sift_key_sets.h"
#include "flank_folder.h"
#include "flank_project.h"
#include "outside/pairscanx/block_grid.h"
#include "outside/pairscanx/masked_correlation.h"

namespace tavrin::bench {

struct Comparisons {  // which features to make and compare
    bool new_style = true, old_style = true, keys = true;
    QString pictures;  // when set: each extract's detrended image, response map and spots go there (made if missing)
};

struct FlankFeatures {
    ExtractSet compnew;  // in picture order; empty without new_style
    bool two_maps = false;
    std::vector<pairscanx::BlockGrid> grids;  // one per picture; empty without old_style
    int pool_rows = 2, pool_cols = 2;
    pairscanx::ScanSettings scan;
    std::vector<SiftExtract> keys;  // one per picture; empty without keys
    // Per picture: counted spots, seed sets.
    double mean_spots = 0, mean_seed_sets = 0, mean_keys = 0;
    int without_seeds = 0;
    double seconds = 0;  // CPU time of making them
};

// Throws std::runtime_error when a file cannot be made or read back.
void make_flank_features(const std::vector<FlankPicture>& pictures, const FlankProject& project,
                         const Comparisons& which, FlankFeatures& out);

}  // namespace tavrin::bench
