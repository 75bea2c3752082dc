#include "outside/dotvane/fiducial_compare.h"

#include "outside/dotvane/block_correlation.h"
#include "outside/dotvane/comparison_scope.h"
#include "outside/dotvane/detail_store.h"
#include "outside/dotvane/shift_correlation.h"
#include "outside/dotvane/zoom_search.h"

#include <utility>

namespace tavrin::fiducial {

namespace {

// Quick correlations of unrelated extracts stay mostly below this, so the refinement
// costs little for them.
constexpr double kRefineAbove = 0.2;
// The best overlay leads clearly when it has this many times the hits of every other.
constexpr double kClearLead = 1.3;

// Coordinate search on the quick block correlation: shifts of 3 and then 1.5 cells
// along rows and columns, turns of 0.045 and then 0.0225 radians, zooms of 3 % and then
// 1.5 %, within the limits. The coarse steps look at every fourth block row and column,
// the fine ones at every other.
void refine_by_blocks(const ExtractView& a, const ExtractView& b, const AlignmentLimits& limits, Similarity& t) {
    for (const auto& [step, stride] : {std::pair{3.0, 4}, std::pair{1.5, 2}}) {
        double current = block_correlation(a, b, t, stride).r;
        const Similarity moves[] = {
            {Point(1, 0), Point(step, 0)},  {Point(1, 0), Point(-step, 0)},
            {Point(1, 0), Point(0, step)},  {Point(1, 0), Point(0, -step)},
            {std::polar(1.0, 0.015 * step), Point(0, 0)}, {std::polar(1.0, -0.015 * step), Point(0, 0)},
            {Point(1 + 0.01 * step, 0), Point(0, 0)}, {Point(1 - 0.01 * step, 0), Point(0, 0)},
        };
        for (int round = 0; round < 3; ++round) {
            bool moved = false;
            for (const Similarity& move : moves) {
                Similarity trial = t;
                trial.m = mul(t.m, move.m);
                trial.d = t.d + move.d;
                if (!within_limits(trial, limits)) continue;
                const BlockCorrelation r = block_correlation(a, b, trial, stride);
                if (r.valid && r.r > current) {
                    current = r.r;
                    t = trial;
                    moved = true;
                }
            }
            if (!moved) break;
        }
    }
}

// Reads an array from start to end, so that later reads all over it find it near: a
// sweep runs at the memory's pace, scattered reads each wait on it.
void sweep(const Long* p, int n) {
    Long any = 0;
    for (int i = 0; i < n; i += 16) any |= p[i];  // one read per 64-byte line
    asm volatile("" : : "r"(any));
}

// Score 2: the overlay's hit share, smoothed by half a mean spot.
double smoothed_overlay(const Overlay& o) {
    const double mean_weight = o.total / o.counted;
    return (o.hit + 0.5 * mean_weight) / (o.total + mean_weight);
}

// Stripes are scored on the detail of their block means (zoom_search.h). The zoom
// search across the body runs first; the alignment of the seeds and block proposals is
// refined as before only when its own detail correlation beats the zoom's, which is
// where a turn (that the zoom grid does not try) tells the sightings apart.
FiducialScores stripe_scores(const ExtractView& a, const ExtractView& b, const AlignmentLimits& limits,
                             Alignment best, double best_r, int proposals) {
    FiducialScores s;
    best.proposals = proposals;
    const ZoomAlignment zoom = zoom_search(a, b, limits);
    const DetailCorrelation zoom_r = zoom.full;
    DetailCorrelation here = detail_correlation(a, b, Affine::of(best.transform), kMinBlockPairs);
    if ((!zoom_r.valid || !here.valid || here.r > zoom_r.r) && best_r > kRefineAbove) {
        polish_alignment(a, b, limits, best);
        refine_by_blocks(a, b, limits, best.transform);
        here = detail_correlation(a, b, Affine::of(best.transform), kMinBlockPairs);
    }
    s.alignment = best;
    Overlay o = best.overlay;
    if (zoom_r.valid && (!here.valid || zoom_r.r > here.r)) {
        s.correlation = zoom_r.r;
        const Overlay zo = spot_overlay(a, b, zoom.transform);
        if (zo.counted >= limits.min_overlap_spots) o = zo;
    } else if (here.valid) {
        s.correlation = here.r;
    }
    s.overlay = smoothed_overlay(o);
    return s;
}

}  // namespace

FiducialScores compare_fiducial(const ExtractView& a, const ExtractView& b, const AlignmentLimits& limits) {
    const ComparisonScope scope;
    FiducialScores s;
    if (a.spot_types != nullptr) {
        // A stripe comparison needs B's spectrum and detail whatever the seeds propose.
        // Made first, they read B's block means in one sweep, which leaves them near
        // for the spot overlays that follow; a new B's means are far away otherwise, and
        // each jump of the overlays waits on them. B's maps are swept for the same reason.
        block_spectrum(b.block_means);
        cached_detail(b.block_means);
        sweep(b.top_map, kMapLongs);
        if (b.bot_map) sweep(b.bot_map, kMapLongs);
    }
    const Alignments proposals = propose_alignments(a, b, limits);
    s.alignment.proposals = proposals.proposals;
    if (proposals.count == 0) return s;

    // For dots, a clear lead in overlay settles the alignment. Otherwise, and always for
    // stripes (their ends and forks repeat poorly, and a periodic pattern gives near-equal
    // overlays one period apart), the best overlay is weighed against the strongest
    // alignment that the block means propose, by a quick look at the block correlation
    // of each.
    bool clear_lead = a.spot_types == nullptr;
    for (int i = 1; i < proposals.count; ++i)
        clear_lead = clear_lead && proposals.best[0].overlay.hit >= kClearLead * proposals.best[size_t(i)].overlay.hit;
    Alignment best = proposals.best[0];
    double best_r = block_correlation(a, b, best.transform, 2).r;  // -1 when not valid
    if (!clear_lead) {
        const BlockProposals from_blocks = block_proposals(a, b, limits);
        int strongest = -1;
        for (int i = 0; i < from_blocks.count; ++i)
            if (strongest < 0 || from_blocks.best[size_t(i)].strength > from_blocks.best[size_t(strongest)].strength)
                strongest = i;
        if (strongest >= 0) {
            Alignment other;
            other.transform = from_blocks.best[size_t(strongest)].transform;
            const BlockCorrelation theirs = block_correlation(a, b, other.transform, 2);
            if (theirs.valid && theirs.r > best_r) {
                other.overlay = spot_overlay(a, b, other.transform);
                other.found = other.overlay.counted >= limits.min_overlap_spots;
                if (other.found) {
                    best = other;
                    best_r = theirs.r;
                }
            }
        }
    }
    if (a.spot_types != nullptr) return stripe_scores(a, b, limits, best, best_r, proposals.proposals);
    // Where the block means already agree somewhat, the alignment is refitted on the spot
    // pairs it brings together, and the block means settle the last cells, the turn and
    // the zoom: spots place an alignment only roughly, and the block proposals are placed
    // to a fraction of a block. Below that, the extracts are unrelated and no refinement
    // would make them alike.
    if (best_r > kRefineAbove) {
        polish_alignment(a, b, limits, best);
        refine_by_blocks(a, b, limits, best.transform);
    }
    best.proposals = proposals.proposals;
    s.alignment = best;
    const BlockCorrelation c = block_correlation(a, b, best.transform);
    if (c.valid) s.correlation = c.r;
    s.overlay = smoothed_overlay(best.overlay);
    return s;
}


}  // namespace tavrin::fiducial
