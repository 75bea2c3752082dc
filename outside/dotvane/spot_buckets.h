#pragma once
// B's spots filed by 8 by 8 cell buckets, so that "the nearest B spot within r of p"
// looks at a few buckets instead of every spot. Built once per comparison (a few
// hundred operations), on the stack.
#include <algorithm>
#include <array>
#include <cstdint>
#include "outside/dotvane/fiducial_layout.h"
#include "outside/dotvane/similarity.h"

namespace tavrin::fiducial {

class SpotBuckets {
public:
    explicit SpotBuckets(const ExtractView& v) : view_(v) {
        start_.fill(0);
        for (int q = 0; q < v.spot_count; ++q) ++start_[size_t(bucket(v.spot_rows[q], v.spot_cols[q]) + 1)];
        std::int16_t total = 0;  // carried in a register, not reloaded from the entry just stored
        for (int i = 1; i <= kBuckets * kBuckets; ++i) start_[size_t(i)] = total = std::int16_t(total + start_[size_t(i)]);
        std::array<std::int16_t, kBuckets * kBuckets> fill{};
        for (int q = 0; q < v.spot_count; ++q) {
            const int b = bucket(v.spot_rows[q], v.spot_cols[q]);
            spots_[size_t(start_[size_t(b)] + fill[size_t(b)]++)] = std::uint8_t(q);
        }
    }

    // The nearest spot within `radius` of p other than `skip1` and `skip2`, or -1.
    int nearest(Point p, double radius, int skip1 = -1, int skip2 = -1) const {
        const int r0 = bucket_index(p.real() - radius), r1 = bucket_index(p.real() + radius);
        const int c0 = bucket_index(p.imag() - radius), c1 = bucket_index(p.imag() + radius);
        int found = -1;
        double best = radius * radius;
        // The buckets c0..c1 of a row hold one run of spots, in bucket order.
        for (int r = r0; r <= r1; ++r)
            for (int i = start_[size_t(r * kBuckets + c0)], end = start_[size_t(r * kBuckets + c1 + 1)]; i < end; ++i) {
                const int q = spots_[size_t(i)];
                if (q == skip1 || q == skip2) continue;
                const double dr = double(view_.spot_rows[q]) - p.real(), dc = double(view_.spot_cols[q]) - p.imag();
                const double d = dr * dr + dc * dc;
                if (d <= best) {
                    best = d;
                    found = q;
                }
            }
        return found;
    }

private:
    static constexpr int kSide = 8;
    static constexpr int kBuckets = 33;  // rows and columns 0..263 (spot values are bytes)

    // Bucket of a position; anything before the grid goes to the first bucket.
    static int bucket_index(double v) { return clamp_index(int(std::max(v, 0.0)) / kSide); }
    static int clamp_index(int i) { return i < 0 ? 0 : (i >= kBuckets ? kBuckets - 1 : i); }
    static int bucket(Long row, Long col) { return clamp_index(int(row) / kSide) * kBuckets + clamp_index(int(col) / kSide); }

    const ExtractView& view_;
    std::array<std::int16_t, kBuckets * kBuckets + 1> start_;
    std::array<std::uint8_t, kSpotSlots> spots_{};
};

}  // namespace tavrin::fiducial
