/*
 * Runs the spot stage on one set of inputs. The stripe path fills the response map, turns it into
 * a binary stripe image, thins and cleans its skeleton, and scores spots along it. The dot path
 * scores local extremes of the response. Both paths build into a fresh copy of the spot table,
 * merge close spots, copy the result back in one assignment, and report how many spots the
 * settings let be shown. The SharedState overloads only gather inputs and the table from the
 * shared state, and run_spot_stage chooses the path by the pattern name.
 */
#include "spot_stage.h"

#include <algorithm>
#include <cmath>

#include "dot_spots.h"
#include "shared/helpers/min_max.h"
#include "shared/shared_state.h"
#include "spot_edits.h"
#include "spot_merge.h"
#include "stripe_spots.h"

namespace tavrin {
namespace {

// A response without spread (sd zero, negative or not a number) gives no standardised
// score; the stage then finds no spots.
bool usable_spread(double sd) { return std::isfinite(sd) && sd > 0; }

int counted_spots(int spot_count, const Settings& settings) {
    // The scroll bar starts at 0, so a negative show_n_spots counts no spot.
    return std::max(0, int(smaller(Integer(spot_count), settings.show_n_spots)));
}

// The table a run rebuilds: no spots yet and no seed exclusions, since a flag names a
// row of the last run's spots and would leave out whichever new spot lands there.
SpotTable fresh_table(const SpotTable& spots) {
    // The copy keeps the table's other members. Only the count and the seed flags are reset.
    SpotTable work = spots;
    work.spot_count = 0;
    clear_seed_exclusions(work);
    return work;
}

SpotStageInputs inputs_of(SharedState& state) {
    return {state.response_map, state.response_mean, state.response_sd, state.distance_map,
            state.extract.mask, state.border_width};
}

}  // namespace

// Both tests are case-sensitive substring checks, so "Stripe" or "Black" would not match.
bool is_stripe_pattern(const QString& pattern) { return pattern.contains(QStringLiteral("stripe"), Qt::CaseSensitive); }
bool is_dark_pattern(const QString& pattern) { return pattern.contains(QStringLiteral("black"), Qt::CaseSensitive); }

StripeStage stripes(const SpotStageInputs& in, const Settings& settings, int avg_depth, SpotTable& spots,
                    const std::function<void()>& pump) {
    // This fill lives for one call only, so no basins carry over to a later run.
    LiquidFill fill;
    return stripes(in, settings, avg_depth, spots, fill, pump);
}

StripeStage stripes(const SpotStageInputs& in, const Settings& settings, int avg_depth, SpotTable& spots,
                    LiquidFill& fill, const std::function<void()>& pump) {
    StripeStage stage;
    const bool black = is_dark_pattern(settings.pattern);
    const int n = in.response_map.rows();
    const AnalysisArea area{in.distance_map, in.extract_mask, std::max(0, in.border_width)};

    stage.fill = fill.run(in.response_map, avg_depth, settings.reverse_fill);

    stage.stripe_image = Grid<Byte>(n, in.response_map.cols(), 0);
    // A cell becomes 1 when its filled state matches the pattern colour. For a black pattern,
    // filled (non-zero) cells become stripe cells; otherwise unfilled cells do.
    for (size_t i = 0; i < stage.stripe_image.size(); ++i)
        stage.stripe_image.data()[i] = Byte((stage.fill.filled.data()[i] != 0) == black);

    // Thinning works on a copy so that stripe_image stays as it was before thinning.
    stage.skeleton = stage.stripe_image;
    thin_binary_image(stage.skeleton);
    // Ends and junctions are marked before any pruning, so pruning starts from the ends of the
    // unpruned skeleton. Weak junctions are then judged on the skeleton as pruned.
    stage.points = mark_ends_and_junctions(stage.skeleton, area);
    if (settings.join_only) prune_free_ends(stage.skeleton, stage.points, area);
    drop_weak_junctions(stage.skeleton, stage.points, area);

    // Built apart and copied in at the end, so that a nested run cannot mix its spots
    // with ours.
    SpotTable work = fresh_table(spots);
    // Without a usable spread, scoring and merging are skipped, and the table is replaced by an
    // empty one.
    stage.flat_response = !usable_spread(in.response_sd);
    if (!stage.flat_response) {
        const StripeSpotOptions options{settings.join_only, settings.left_right, settings.all_green, black};
        const StripeSpotScan scan = find_stripe_spots(stage.skeleton, stage.points, in.response_map, in.response_mean,
                                                      in.response_sd, area, options, work, pump);
        stage.accepted = scan.accepted;
        stage.dropped = scan.dropped;
        // Only the first kMaxStripeSpotsMerged rows found go into the merge.
        work.spot_count = std::min(work.spot_count, kMaxStripeSpotsMerged);
        merge_close_spots(work, settings.critical_distance);
    }
    // A single assignment, made after every pump call, so events see either the old table or the
    // finished new one.
    spots = work;
    stage.shown = counted_spots(spots.spot_count, settings);
    return stage;
}

DotStage dots(const SpotStageInputs& in, const Settings& settings, SpotTable& spots) {
    DotStage stage;
    SpotTable work = fresh_table(spots);
    stage.flat_response = !usable_spread(in.response_sd);
    if (!stage.flat_response) {
        // The area is built only when dots are scored, and it keeps dots off masked cells and the
        // border.
        const AnalysisArea area{in.distance_map, in.extract_mask, std::max(0, in.border_width)};
        if (is_dark_pattern(settings.pattern))
            find_dark_dots(in.response_map, in.response_mean, in.response_sd, work, &area);
        else
            find_light_dots(in.response_map, in.response_mean, in.response_sd, work, &area);
        // Recorded before merging, which can only shrink the count.
        stage.candidates = work.spot_count;
        merge_close_spots(work, settings.critical_distance);
    }
    spots = work;
    stage.shown = counted_spots(spots.spot_count, settings);
    return stage;
}

StripeStage stripes(SharedState& state, int avg_depth, LiquidFill& fill, const std::function<void()>& pump) {
    return stripes(inputs_of(state), state.settings, avg_depth, state.spot_table, fill, pump);
}

DotStage dots(SharedState& state) { return dots(inputs_of(state), state.settings, state.spot_table); }

// Only the stage that runs fills its member of the result; the other member keeps its defaults.
SpotStageRun run_spot_stage(SharedState& state, int avg_depth, LiquidFill& fill, const std::function<void()>& pump) {
    SpotStageRun run;
    run.stripe = is_stripe_pattern(state.settings.pattern);
    if (run.stripe) {
        run.stripes = stripes(state, avg_depth, fill, pump);
        run.shown = run.stripes.shown;
    } else {
        run.dots = dots(state);
        run.shown = run.dots.shown;
    }
    return run;
}

QString spot_count_caption(int shown) { return QStringLiteral("# spots = ") + QString::number(shown); }

}  // namespace tavrin
