#pragma once
// Geometric verification of tentative descriptor matches: every match votes, by the
// rotation, scale change and translation that it implies, into a coarse Hough table;
// the fullest bins seed a least-squares similarity transform, which is refined on the
// matches that agree with it. A transform counts only when it is close to identity
// (extracts of one animal are already aligned up to a small turn, zoom and shift).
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
};

// p_B = a * p_A + t with points as complex numbers column + i*row.
struct Similarity {
    double a_re = 1, a_im = 0, t_re = 0, t_im = 0;
};

struct Verified {
    std::vector<int> inliers;     // indices into the tentative matches
    std::vector<double> residual;  // pixels, one per inlier
    Similarity transform;
};

// Least share of the smaller translation bin within which a match agrees with the
// transform.
inline constexpr double kResidualShare = 0.2;
// A transform needs at least this many agreeing matches.
inline constexpr int kMinInliers = 3;

Verified verify_matches(const KeyList& a, const KeyList& b, const std::vector<Tentative>& matches,
                        const VoteParams& params);

// Least-squares similarity through the listed matches; false when the points of A
// coincide (no transform is defined).
bool fit_similarity(const KeyList& a, const KeyList& b, const std::vector<Tentative>& matches,
                    const std::vector<int>& use, Similarity& out);

}  // namespace tavrin::rankmill
