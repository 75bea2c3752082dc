#pragma once
// The spot stage: from the response map to at most 100 scored spots in the spot
// table, either from the stripe skeleton (stripe patterns) or from the response's
// local extremes (dot patterns). The stage works on plain values; the grids it returns
// are what the windows draw (filled grid, stripe image, skeleton).
#include <cstddef>  // spot_table.h relies on size_t being declared first
#include <QString>
#include <functional>
#include "liquid_fill.h"
#include "skeleton.h"
#include "shared/grid.h"
#include "shared/settings.h"
#include "shared/spot_table.h"

namespace tavrin {

struct SharedState;

struct SpotStageInputs {
    const Grid<Single>& response_map;  // 0..254
    double response_mean = 0;
    double response_sd = 0;
    const Grid<Single>& distance_map;   // 100 = far from any masked edge
    const Grid<Integer>& extract_mask;  // -1 = masked
    int border_width = 12;
};

struct StripeStage {
    LiquidFillResult fill;     // filled grid and the fill's own picture
    Grid<Byte> stripe_image;   // binary stripe image before thinning
    Grid<Byte> skeleton;       // after thinning (and pruning with join_only)
    SkeletonPoints points;     // end points and junctions of the skeleton
    int accepted = 0;          // stripe spots accepted before any cut
    int dropped = 0;           // accepted spots beyond the table's 1000 rows
    bool flat_response = false;  // no spread in the response: no spots scored
    int shown = 0;             // spots counted at first: smaller(spot_count, show_n_spots)
};

struct DotStage {
    int candidates = 0;        // dot candidates kept before the merge
    bool flat_response = false;
    int shown = 0;
};

// At most this many stripe spots enter the merge.
inline constexpr int kMaxStripeSpotsMerged = 400;

bool is_stripe_pattern(const QString& pattern);
bool is_dark_pattern(const QString& pattern);

// The stripe stage, rerun for every averaging depth. Rows 1..spot_count of `spots`
// are rebuilt in one piece at the end, with every seed exclusion cleared, so events
// let in by `pump` never see a half-built table. `fill` keeps the basins of the
// response map between runs: hand the same one to every run of one extract and a
// change of depth only replays them.
StripeStage stripes(const SpotStageInputs& in, const Settings& settings, int avg_depth, SpotTable& spots,
                    LiquidFill& fill, const std::function<void()>& pump = {});
StripeStage stripes(const SpotStageInputs& in, const Settings& settings, int avg_depth, SpotTable& spots,
                    const std::function<void()>& pump = {});

// The dot stage; the averaging depth has no effect on it. Dots lie only on usable
// cells (unmasked and farther than the border width from a masked edge).
DotStage dots(const SpotStageInputs& in, const Settings& settings, SpotTable& spots);

// The stage the pattern asks for, on the program's shared state.
StripeStage stripes(SharedState& state, int avg_depth, LiquidFill& fill, const std::function<void()>& pump = {});
DotStage dots(SharedState& state);

// What a change of the averaging depth runs: the stripe stage when the pattern
// contains "stripe", else the dot stage.
struct SpotStageRun {
    bool stripe = false;
    StripeStage stripes;  // when stripe
    DotStage dots;        // otherwise
    int shown = 0;
};
SpotStageRun run_spot_stage(SharedState& state, int avg_depth, LiquidFill& fill,
                            const std::function<void()>& pump = {});

// "# spots = " and the number of counted spots.
QString spot_count_caption(int shown);

}  // namespace tavrin
