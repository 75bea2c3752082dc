#pragma once
// Geometric verification of tentative descriptor matches: every match votes for the
// shift between its two key points into a table of bins; the fullest blocks of bins
// seed a least-squares transform (a similarity while few matches agree, an affine map
// once enough do: each sighting's box is stretched to a square, so the axes zoom
// apart), refined on the matches that agree with it in position, turn and zoom. A
// transform counts only when it is close to identity (extracts of one animal are
// already aligned up to a turn, zoom, stretch and shift).
#include <vector>
#include "key_list.h"

namespace tavrin::rankmill {

struct VoteParams {
    int orient_bins = 8;      // bins over a full turn
    double row_bin = 32;      // translation bin widths, pixels
    double col_bin = 32;
    double scale_bin = 1.0;   // octaves
    double identity_tol = 0.5;  // radians of turn and octaves of zoom
};

struct Tentative {
    int i = 0;            // key point of list A
    int j = 0;            // key point of list B
    double distance = 0;  // descriptor distance
    double weight = 1;    // share of a vote
};

// p_B = a * p_A + t with points as complex numbers column + i*row; for an affine
// result, its nearest similarity.
struct Similarity {
    double a_re = 1, a_im = 0, t_re = 0, t_im = 0;
};

struct Verified {
    std::vector<int> inliers;     // indices into the tentative matches
    std::vector<double> residual;  // pixels, one per inlier
    Similarity transform;
    double weight = 0;             // sum of the inliers' weights
};

// Partners are searched within this many translation bins (144 pixels at 32): boxes
// drawn round a flank by eye in the field shift the pattern by up to half an extract.
inline constexpr double kNeighbourhoodBins = 4.5;
// The shift vote uses bins this many times finer than the translation bins (12 pixels
// at 32).
inline constexpr double kShiftBinsPerBin = 8.0 / 3.0;
// A match agrees with the transform within this many shift bins (8 pixels at 32; the
// first refinement rounds reach further), within half an orientation bin of its turn
// and within this share of a scale bin of its zoom.
inline constexpr double kResidualBins = 2.0 / 3.0;
inline constexpr double kZoomShare = 0.25;
// A transform needs at least this many agreeing matches.
inline constexpr int kMinInliers = 4;

Verified verify_matches(const KeyList& a, const KeyList& b, const std::vector<Tentative>& matches,
                        const VoteParams& params);

// Least-squares similarity through the listed matches; false when the points of A
// coincide (no transform is defined).
bool fit_similarity(const KeyList& a, const KeyList& b, const std::vector<Tentative>& matches,
                    const std::vector<int>& use, Similarity& out);

}  // namespace tavrin::rankmill
