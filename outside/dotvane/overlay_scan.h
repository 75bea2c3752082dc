#pragma once
// The spot overlay of A on B under one transform (spot_overlay, seed_alignment.h), as
// the seed search scans it for each of its proposals.
#include "outside/dotvane/affine.h"
#include "outside/dotvane/seed_alignment.h"

namespace tavrin::fiducial {

inline Point spot_point(const ExtractView& v, int i) { return {double(v.spot_rows[i]), double(v.spot_cols[i])}; }

// Spot weights are score + 1; anything not positive (not written by our files) weighs 1.
inline double spot_weight(const ExtractView& v, int i) {
    const Long w = v.spot_scores[i];
    return w > 0 ? double(w) : 1.0;
}

double total_weight(const ExtractView& a);

// Scans A's spots in order; stops as soon as the hit weight can no longer reach `floor`
// (negative: a full scan). `all_weight` is total_weight(a).
Overlay scan_overlay(const ExtractView& a, const ExtractView& b, const Similarity& t, double all_weight, double floor);
Overlay scan_overlay(const ExtractView& a, const ExtractView& b, const Affine& t, double all_weight, double floor);

}  // namespace tavrin::fiducial
