#pragma once
// The limits a seed proposal is checked against (seed_alignment.h), and the quick window
// that turns most pairs of B spots away before a transform is made from them.
#include <array>
#include <cmath>
#include <cstdint>

#include "outside/dotvane/fiducial_layout.h"
#include "outside/dotvane/seed_alignment.h"
#include "outside/dotvane/similarity.h"

namespace tavrin::fiducial {

// The limits in the squared and tangent forms that a proposal is checked against, so
// that no square root or arc tangent is taken per proposal.
struct Bounds {
    explicit Bounds(const AlignmentLimits& l)
        : min_s2(l.min_scale * l.min_scale), max_s2(l.max_scale * l.max_scale), tan_angle(std::tan(l.max_angle)),
          max_d2(l.max_shift * l.max_shift) {}
    bool admit(const Similarity& t) const {
        const double s2 = std::norm(t.m);
        const double re = t.m.real(), im = t.m.imag();
        return s2 >= min_s2 && s2 <= max_s2 && re > 0 && std::abs(im) <= tan_angle * re && std::norm(t.d) <= max_d2;
    }
    double min_s2, max_s2, tan_angle, max_d2;
};

// B spots as runs of rows and columns, padded so that four can be read at once. Filled
// by the caller up to `count`, then padded (not zeroed as a whole: made per comparison).
struct SpotRun {
    alignas(32) std::array<double, kSpotSlots + 4> rows, cols;
    int count = 0;
    void pad() {
        for (int j = count; j < count + 4; ++j) rows[size_t(j)] = cols[size_t(j)] = 0;
    }
};
// One bit per spot of a run, spot j at bit j % 64 of word j / 64.
using SpotBits = std::array<std::uint64_t, (kSpotSlots + 63) / 64>;

// The first set bit from `from` on; past every spot when there is none.
inline int next_bit(const SpotBits& bits, int from) {
    for (size_t w = size_t(from >> 6); w < bits.size(); ++w, from = int(64 * w)) {
        const std::uint64_t rest = bits[w] & (~std::uint64_t(0) << (from & 63));
        if (rest != 0) return int(64 * w) + __builtin_ctzll(rest);
    }
    return int(64 * bits.size());
}

// The spots of a run within `reach` of `centre` (squared distance at most reach * reach),
// written to `list` in their order; returns how many.
int spots_within(const SpotRun& spots, Point centre, double reach, std::uint8_t* list);

// Most pairs of B spots near two seed vertices lie at the wrong distance or in the
// wrong direction for any transform within the limits. Spot and vertex positions are
// whole cells, so the dot and cross products with the vertices' step `da` are exact;
// the window turns away, without a division, only pairs that Bounds::admit turns away
// by a clear margin, and leaves the rest to it.
struct ScaleAndTurnWindow {
    ScaleAndTurnWindow(Point da, const Bounds& bounds)
        : da(da), lo(bounds.min_s2 * std::norm(da) * (1 - kMargin)), hi(bounds.max_s2 * std::norm(da) * (1 + kMargin)),
          tan_angle(bounds.tan_angle * (1 + kMargin)) {}
    bool may_admit(Point db) const {
        const double n2 = std::norm(db);
        const double dot = db.real() * da.real() + db.imag() * da.imag();
        const double cross = db.imag() * da.real() - db.real() * da.imag();
        // All four at once: which of them fails is unpredictable, a branch each would stall.
        return (n2 >= lo) & (n2 <= hi) & (dot > 0) & (std::abs(cross) <= tan_angle * dot);
    }
    // may_admit(spot j - b0) for every spot of the run, as bits (four at a time where the
    // processor has AVX: the same products and comparisons, so the same bits).
    SpotBits may_admit(Point b0, const SpotRun& run) const;

    static constexpr double kMargin = 1e-6;
    Point da;
    double lo, hi, tan_angle;
};

}  // namespace tavrin::fiducial
