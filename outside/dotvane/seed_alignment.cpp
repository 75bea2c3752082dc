#include "outside/dotvane/seed_alignment.h"

#include "outside/dotvane/overlay_scan.h"
#include "outside/dotvane/proposal_window.h"
#include "outside/dotvane/shift_votes.h"
#include "outside/dotvane/spot_buckets.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tavrin::fiducial {

namespace {

constexpr int kMaxProposalsKept = 64;  // remembered transforms, to score each once

// std::abs of a complex number goes through hypot, which is slow; the values here are
// small enough for the plain square root.
double distance(Point p, Point q) { return std::sqrt(std::norm(p - q)); }

inline bool spot_hits(const ExtractView& a, const ExtractView& b, int i, int x, int y) {
    if (!a.spot_types || !b.bot_map) return map_pixel(b.top_map, x, y);
    const Long type = a.spot_types[i];
    if (type == 1) return map_pixel(b.top_map, x, y);
    if (type == 3) return map_pixel(b.bot_map, x, y);
    return map_pixel(b.top_map, x, y) || map_pixel(b.bot_map, x, y);
}

// How far a transform is from identity, for breaking ties in favour of the smaller move.
double departure(const Similarity& t) { return std::sqrt(std::norm(t.d)) + 128.0 * distance(t.m, Point(1, 0)); }

bool better(const Overlay& o, const Similarity& t, const Alignment& best, const AlignmentLimits& limits) {
    if (!o.complete || o.counted < limits.min_overlap_spots) return false;
    if (!best.found) return true;
    constexpr double eps = 1e-9;
    if (o.hit > best.overlay.hit + eps) return true;
    if (o.hit < best.overlay.hit - eps) return false;
    const double f = o.fraction(), fb = best.overlay.fraction();
    if (f > fb + eps) return true;
    if (f < fb - eps) return false;
    return departure(t) < departure(best.transform);
}

// Largest |m - 1| allowed by the scale and angle limits.
double largest_m_change(const AlignmentLimits& l) {
    double worst = 0;
    for (double s : {l.min_scale, l.max_scale}) worst = std::max(worst, std::abs(std::polar(s, l.max_angle) - Point(1, 0)));
    return worst;
}

struct ProposalMemory {
    std::array<Similarity, kMaxProposalsKept> seen{};
    int count = 0;

    // True when a transform like `t` was scored already; otherwise remembers it.
    bool seen_before(const Similarity& t) {
        for (int i = 0; i < count; ++i)
            if (128.0 * 128.0 * std::norm(seen[i].m - t.m) < 0.0625 && std::norm(seen[i].d - t.d) < 0.0625) return true;
        if (count < kMaxProposalsKept) seen[count++] = t;
        return false;
    }
};

}  // namespace

bool within_limits(const Similarity& t, const AlignmentLimits& limits) { return Bounds(limits).admit(t); }

bool view_is_usable(const ExtractView& v, bool needs_seeds, bool needs_maps) {
    if (!v.block_means || !v.spot_scores || !v.spot_rows || !v.spot_cols) return false;
    if (v.spot_count < 0 || v.spot_count > kSpotSlots) return false;
    if (needs_seeds && (!v.seeds || v.seed_count < 0 || v.seed_count > kSeedSets)) return false;
    if (needs_maps && !v.top_map) return false;
    return true;
}

namespace {

// One polish of an alignment: refit on the spot pairs it brings together (each of A's
// spots with the nearest B spot within `radius`), a few times with a shrinking radius.
// The overlay is coarse (discs of the dilation radius), so a refit that keeps nearly
// all of it but sits on the spots themselves is taken.
void polish(const ExtractView& a, const ExtractView& b, const SpotBuckets& b_spots, double all_weight,
            const AlignmentLimits& limits, Alignment& best) {
    std::array<Point, kSpotSlots> from, to;
    for (double radius : {limits.pair_radius, 0.7 * limits.pair_radius, 0.5 * limits.pair_radius}) {
        int n = 0;
        for (int i = 0; i < a.spot_count; ++i) {
            const int q = b_spots.nearest(best.transform.apply(spot_point(a, i)), radius);
            if (q >= 0) {
                from[size_t(n)] = spot_point(a, i);
                to[size_t(n)] = spot_point(b, q);
                ++n;
            }
        }
        Similarity refit;
        if (n < 3 || !fit_similarity(from.data(), to.data(), n, refit) || !within_limits(refit, limits)) return;
        const Overlay o = scan_overlay(a, b, refit, all_weight, -1);
        ++best.proposals;
        if (o.counted < limits.min_overlap_spots || o.hit < 0.95 * best.overlay.hit) return;
        best.transform = refit;
        best.overlay = o;
    }
}

}  // namespace

void polish_alignment(const ExtractView& a, const ExtractView& b, const AlignmentLimits& limits, Alignment& alignment) {
    if (!alignment.found) return;
    polish(a, b, SpotBuckets(b), total_weight(a), limits, alignment);
}

Alignment align_by_seeds(const ExtractView& a, const ExtractView& b, const AlignmentLimits& limits) {
    const Alignments all = propose_alignments(a, b, limits);
    Alignment best = all.best[0];
    best.proposals = all.proposals;
    polish_alignment(a, b, limits, best);
    return best;
}

Alignments propose_alignments(const ExtractView& a, const ExtractView& b, const AlignmentLimits& limits) {
    Alignments out;
    if (a.spot_count == 0 || b.spot_count == 0 || a.seed_count <= 0) return out;

    // The distinct spots of the usable seed triangles, and the vertex pairs to try.
    std::array<int, kSeedSlots> vertex{};
    int n_vertices = 0;
    std::array<std::array<int, 2>, kSeedSlots> pairs{};
    int n_pairs = 0;
    auto vertex_slot = [&](int spot) {
        for (int i = 0; i < n_vertices; ++i)
            if (vertex[size_t(i)] == spot) return i;
        vertex[size_t(n_vertices)] = spot;
        return n_vertices++;
    };
    for (int s = 1; s <= a.seed_count; ++s) {
        int v[3];
        bool usable = true;
        for (int c = 0; c < 3; ++c) {
            v[c] = a.seed_spot(s, c + 1) - 1;
            usable = usable && v[c] >= 0 && v[c] < a.spot_count;
        }
        if (!usable || v[0] == v[1] || v[0] == v[2] || v[1] == v[2]) continue;
        int slot[3];
        for (int c = 0; c < 3; ++c) slot[c] = vertex_slot(v[c]);
        for (auto [i, j] : {std::array<int, 2>{0, 1}, {1, 2}, {0, 2}}) {
            const std::array<int, 2> pair{std::min(slot[i], slot[j]), std::max(slot[i], slot[j])};
            if (std::find(pairs.begin(), pairs.begin() + n_pairs, pair) == pairs.begin() + n_pairs)
                pairs[size_t(n_pairs++)] = pair;
        }
    }
    if (n_vertices == 0) return out;

    const double all_weight = total_weight(a);
    const Bounds bounds(limits);
    const SpotBuckets b_spots(b);
    ProposalMemory memory;
    auto& kept = out.best;
    auto consider = [&](const Similarity& t) {
        if (!bounds.admit(t) || memory.seen_before(t)) return;
        ++out.proposals;
        const Overlay o = scan_overlay(a, b, t, all_weight, out.count == kCandidates ? kept[kCandidates - 1].overlay.hit : -1);
        if (!o.complete || o.counted < limits.min_overlap_spots) return;
        // A proposal close to a kept one replaces it only when better.
        int at = out.count;
        for (int i = 0; i < out.count; ++i)
            if (std::norm(kept[size_t(i)].transform.d - t.d) < 4.0 &&
                128.0 * 128.0 * std::norm(kept[size_t(i)].transform.m - t.m) < 4.0) {
                at = i;
                break;
            }
        if (at < out.count && !better(o, t, kept[size_t(at)], limits)) return;
        if (at == out.count) {
            if (out.count < kCandidates)
                ++out.count;
            else if (!better(o, t, kept[size_t(kCandidates - 1)], limits))
                return;
            at = out.count - 1;
        }
        kept[size_t(at)].transform = t;
        kept[size_t(at)].overlay = o;
        kept[size_t(at)].found = true;
        for (int i = at; i > 0 && better(kept[size_t(i)].overlay, kept[size_t(i)].transform, kept[size_t(i - 1)], limits); --i)
            std::swap(kept[size_t(i)], kept[size_t(i - 1)]);
    };

    // Staying put is always a proposal.
    consider(Similarity{});

    // B spots near each vertex: those that a transform within the limits can reach.
    const double m_change = largest_m_change(limits);
    std::array<Point, kSeedSlots> pa{};
    std::array<std::array<std::uint8_t, kSpotSlots>, kSeedSlots> near;  // only the first n_near are read
    std::array<int, kSeedSlots> n_near{};
    std::array<Point, kSpotSlots> b_points;
    SpotRun all_b;
    all_b.count = b.spot_count;
    for (int q = 0; q < b.spot_count; ++q) {
        b_points[size_t(q)] = spot_point(b, q);
        all_b.rows[size_t(q)] = b_points[size_t(q)].real(), all_b.cols[size_t(q)] = b_points[size_t(q)].imag();
    }
    all_b.pad();
    for (int v = 0; v < n_vertices; ++v) {
        pa[size_t(v)] = spot_point(a, vertex[size_t(v)]);
        const double reach = limits.max_shift + m_change * distance(pa[size_t(v)], kGridCentre) + limits.vertex_tolerance;
        n_near[size_t(v)] = spots_within(all_b, pa[size_t(v)], reach, near[size_t(v)].data());
    }
    std::array<Point, kSeedSlots> from, to;
    SpotRun run;  // B spots near the pair's second vertex
    // Each pair of vertices of a triangle, put on two B spots, proposes a transform; the
    // other seed vertices must confirm it (the triangle's own third vertex, or any other
    // when a mask hides that one in B).
    for (int p = 0; p < n_pairs; ++p) {
        const int v0 = pairs[size_t(p)][0], v1 = pairs[size_t(p)][1];
        // Third vertices may miss by a few cells plus a little for each cell of distance;
        // worked out when the pair first proposes a transform (most pairs never do).
        std::array<double, kSeedSlots> tolerance;
        bool tolerance_made = false;
        const auto make_tolerance = [&] {
            const double span = distance(pa[size_t(v1)], pa[size_t(v0)]);
            for (int v = 0; v < n_vertices; ++v)
                tolerance[size_t(v)] = limits.vertex_tolerance + 0.04 * std::max(span, distance(pa[size_t(v)], pa[size_t(v0)]));
            tolerance_made = true;
        };
        const Point da = pa[size_t(v1)] - pa[size_t(v0)];
        const ScaleAndTurnWindow window(da, bounds);
        run.count = n_near[size_t(v1)];
        for (int j = 0; j < run.count; ++j) {
            const Point p1 = b_points[size_t(near[size_t(v1)][size_t(j)])];
            run.rows[size_t(j)] = p1.real(), run.cols[size_t(j)] = p1.imag();
        }
        run.pad();
        for (int i = 0; i < n_near[size_t(v0)]; ++i) {
            const int q0 = near[size_t(v0)][size_t(i)];
            const Point b0 = b_points[size_t(q0)];
            const SpotBits admitted = window.may_admit(b0, run);
            for (int j = next_bit(admitted, 0); j < run.count; j = next_bit(admitted, j + 1)) {
                const int q1 = near[size_t(v1)][size_t(j)];
                const Point b1 = b_points[size_t(q1)];
                if (q1 == q0) continue;
                const Similarity two = similarity_from_pairs(pa[size_t(v0)], pa[size_t(v1)], b0, b1);
                if (!bounds.admit(two)) continue;
                if (!tolerance_made) make_tolerance();
                from[0] = pa[size_t(v0)], to[0] = b0, from[1] = pa[size_t(v1)], to[1] = b1;
                int n = 2;
                for (int v = 0; v < n_vertices; ++v) {
                    if (v == v0 || v == v1) continue;
                    // The map lookup is cheap and turns most vertices away before the
                    // search for the B spot itself.
                    const Point predicted = two.apply(pa[size_t(v)]);
                    const int x = nearest_cell(predicted.imag()) + kMapBorder;
                    const int y = nearest_cell(predicted.real()) + kMapBorder;
                    if (!spot_hits(a, b, vertex[size_t(v)], x, y)) continue;
                    const int q = b_spots.nearest(predicted, tolerance[size_t(v)], q0, q1);
                    if (q >= 0) {
                        from[size_t(n)] = pa[size_t(v)];
                        to[size_t(n)] = spot_point(b, q);
                        ++n;
                    }
                }
                if (n < 3) continue;
                Similarity fitted;
                if (fit_similarity(from.data(), to.data(), n, fitted)) consider(fitted);
            }
        }
    }
    // The strongest shifts that the seed vertices vote for.
    ShiftVotes votes(b, n_vertices, pa.data(), near.data(), n_near.data());
    for (int round = 0; round < kShiftCandidates; ++round) {
        Similarity shift;
        if (!votes.next(shift.d)) break;
        if (!bounds.admit(shift)) continue;
        // Kept whatever its overlay: the overlay is what may have misled the others.
        const Overlay o = scan_overlay(a, b, shift, all_weight, -1);
        ++out.proposals;
        if (o.counted < limits.min_overlap_spots) continue;
        Alignment& slot = out.best[size_t(out.count++)];
        slot.transform = shift;
        slot.overlay = o;
        slot.found = true;
    }
    return out;
}

}  // namespace tavrin::fiducial
