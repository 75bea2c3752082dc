#include "outside/dotvane/fiducial_compare.h"

#include "outside/dotvane/block_correlation.h"

namespace tavrin::fiducial {

namespace {

// Quick correlations of unrelated extracts stay mostly below this, so the refinement
// costs little for them.
constexpr double kRefineAbove = 0.2;
// The best overlay leads clearly when it has this many times the hits of every other.
constexpr double kClearLead = 1.3;

// Coordinate search on the quick block correlation: shifts of 3 and then 1.5 cells
// along rows and columns, turns of 0.045 and then 0.0225 radians, within the limits.
void refine_by_blocks(const ExtractView& a, const ExtractView& b, const AlignmentLimits& limits, Similarity& t) {
    double current = block_correlation(a, b, t, 2).r;
    for (double step : {3.0, 1.5}) {
        const Similarity moves[] = {
            {Point(1, 0), Point(step, 0)},  {Point(1, 0), Point(-step, 0)},
            {Point(1, 0), Point(0, step)},  {Point(1, 0), Point(0, -step)},
            {std::polar(1.0, 0.015 * step), Point(0, 0)}, {std::polar(1.0, -0.015 * step), Point(0, 0)},
        };
        for (int round = 0; round < 3; ++round) {
            bool moved = false;
            for (const Similarity& move : moves) {
                Similarity trial = t;
                trial.m = mul(t.m, move.m);
                trial.d = t.d + move.d;
                if (!within_limits(trial, limits)) continue;
                const BlockCorrelation r = block_correlation(a, b, trial, 2);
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

}  // namespace

FiducialScores compare_fiducial(const ExtractView& a, const ExtractView& b, const AlignmentLimits& limits) {
    FiducialScores s;
    const Alignments proposals = propose_alignments(a, b, limits);
    s.alignment.proposals = proposals.proposals;
    if (proposals.count == 0) return s;

    // The best few overlays are weighed by a quick look at the block means: on a
    // periodic pattern the true alignment need not have the very best overlay.
    // A clear lead in overlay (dots, mostly) settles it without them.
    int chosen = 0;
    bool clear_lead = true;
    for (int i = 1; i < proposals.count; ++i)
        clear_lead = clear_lead && proposals.best[0].overlay.hit >= kClearLead * proposals.best[size_t(i)].overlay.hit;
    double chosen_r = -2;
    for (int i = 0; i < proposals.count && !clear_lead; ++i) {
        const BlockCorrelation quick = block_correlation(a, b, proposals.best[size_t(i)].transform, 2);
        if (quick.valid && quick.r > chosen_r) {
            chosen_r = quick.r;
            chosen = i;
        }
    }
    Alignment best = proposals.best[size_t(chosen)];
    polish_alignment(a, b, limits, best);
    // Where the block means already agree somewhat, let them settle the last cells and
    // the rotation: stripe ends and forks place an alignment only roughly.
    if (block_correlation(a, b, best.transform, 2).r > kRefineAbove) refine_by_blocks(a, b, limits, best.transform);
    BlockCorrelation c = block_correlation(a, b, best.transform);
    best.proposals = proposals.proposals;
    s.alignment = best;
    const Overlay& o = best.overlay;
    const double mean_weight = o.total / o.counted;
    s.overlay = (o.hit + 0.5 * mean_weight) / (o.total + mean_weight);
    if (c.valid) s.correlation = c.r;
    return s;
}

}  // namespace tavrin::fiducial
