/*
 * Runs the pattern window: shows each extract, analyses it and drives the interactive spot tools
 * through the PatternView. show_extract resets the per-extract state and draws the extract and
 * analysis pictures. It then either saves at once or opens the spot tools and runs the spot stage
 * at the default depth. The depth bar reruns the stage, while the limit bar, picture clicks and
 * buttons change the counted spots, add or delete spots and place seeds. stage_running_, saving_,
 * tools_open_ and busy() turn handlers away while pumped events arrive during a run; a depth
 * arriving then waits in pending_depth_.
 */
#include "pattern_window.h"

#include <algorithm>
#include "pattern/edge_distance.h"
#include "pattern/extract_processing.h"
#include "pattern/seed_triangles.h"
#include "pattern/spot_dilation.h"
#include "pattern/spot_edits.h"
#include "pattern/wavelet_bank.h"
#include "pattern_pictures.h"
#include "scoped_flag.h"
#include "shared/mode_handovers.h"
#include "shared/shared_state.h"
#include "shared/ui_port.h"

namespace tavrin {

namespace {

const QString kShow = QStringLiteral("Show");

}  // namespace

PatternWindow::PatternWindow(SharedState& state, PatternWorkspace& workspace, UiPort& ui, PatternView& view,
                             PatternWindowLinks links)
    : state_(state), ws_(workspace), ui_(ui), view_(view), links_(std::move(links)) {}

void PatternWindow::edge_distance_map() { tavrin::edge_distance_map(state_); }

void PatternWindow::show_extract() {
    // The state is reset before anything is drawn, so handlers reached during the analysis find
    // the tools closed and no seeds or dilation left from the last extract.
    tools_open_ = false;
    dilation_.reset();
    pending_depth_.reset();
    state_.seed_sets.seed_set_count = 0;

    // Each link is optional. Without a record the cell is empty, and without counts the numbers
    // are 0, giving "extract from , 0 of 0".
    ExtractRecord* record = links_.record ? links_.record() : nullptr;
    const int number = links_.extract_number ? links_.extract_number() : 0;
    const int total = links_.extract_total ? links_.extract_total() : 0;
    view_.set_caption("lblExtract", QStringLiteral("extract from %1, %2 of %3")
                                        .arg(record ? record->cell() : QString())
                                        .arg(number)
                                        .arg(total));

    view_.set_picture("picExtract", colour_picture(prepare_working_extract(state_)));

    // Only FilterBankError is caught here; any other exception leaves show_extract.
    try {
        analyse_working_extract(state_, ws_, &ui_);
    } catch (const FilterBankError& e) {
        // Without a filter bank the extract cannot be analysed; it keeps its "E" so a
        // later run can take it, and the next press moves on.
        ui_.message(QStringLiteral("The extract of %1 cannot be analysed: %2\n\nThe picture stays waiting for "
                                   "extraction.")
                        .arg(record ? record->cell() : QString(), QString::fromUtf8(e.what())),
                    MsgButtons::Ok, MsgIcon::Exclamation);
        // cmdStart is shown again so the operator can go on to the next extract.
        view_.set_visible("cmdStart", true);
        return;
    }

    view_.set_picture("picProcess", grey_picture(state_.fft_input));
    view_.set_caption("lblPic2", QStringLiteral("detrended"));
    view_.show({"picProcess", "lblPic2"});
    view_.set_caption("lblPic3", QStringLiteral("wavelet decomp"));
    view_.show({"lblPic3", "picShapes"});
    view_.set_picture("picShapes", grey_picture(state_.response_map));

    // When the state does not call for the spot tools, the extract is saved straight away with no
    // spot editing.
    if (!opens_spot_tools(state_)) {
        save_extract();
        return;
    }
    // A new extract's spots start with no seed exclusions.
    clear_seed_exclusions(state_.spot_table);
    // Without a spot stage the operator is told, and the program is asked to end.
    if (!links_.spot_stage) missing(QStringLiteral("the spot stage (stripes and dots)"));
    links_.spot_stage->start_extract();
    tools_open_ = true;
    // Setting the scroll bar runs its Change handler; at the same value the handler is
    // run directly, so the spots are found in either case.
    const int depth = std::clamp(int(state_.settings.avg_depth_default), kAvgDepthMin, kAvgDepthMax);
    avg_depth_ = depth;
    view_.set_scroll("hscAvgDepth", kAvgDepthMin, kAvgDepthMax, depth);
    run_spot_stage(depth);
    // The seed count and the save button stay hidden until place_seeds_and_dilate shows them.
    view_.hide({"lblNumberSeeds", "cmdSaveExtract"});
    view_.show({"hscLimitSpots", "hscAvgDepth", "lblNumberSpots", "cmdToggleSpots", "cmdSeed"});
}

void PatternWindow::hscAvgDepth_change(int value) {
    value = std::clamp(value, kAvgDepthMin, kAvgDepthMax);
    if (stage_running_) {
        // The running stage is finished first; the latest depth then runs once.
        pending_depth_ = value;
        return;
    }
    // Outside a running stage, while saving or with the tools closed, the bar is put back to the
    // depth last run.
    if (saving_ || !tools_open_) {
        view_.set_scroll("hscAvgDepth", kAvgDepthMin, kAvgDepthMax, avg_depth_);
        return;
    }
    run_spot_stage(value);
}

void PatternWindow::run_spot_stage(int depth) {
    run_spot_stage_once(depth);
    // Only the latest queued depth is kept: if depths 5 and then 7 arrive during a run,
    // pending_depth_ holds 7, and one more run follows at 7.
    while (pending_depth_) {
        const int next = *pending_depth_;
        pending_depth_.reset();
        run_spot_stage_once(next);
    }
}

void PatternWindow::run_spot_stage_once(int depth) {
    // Until the spots are drawn, events let in by the pumps wait (a new depth) or change
    // nothing (clicks, seeds, save), so no run nests in another.
    ScopedFlag running(stage_running_);
    avg_depth_ = depth;
    view_.set_scroll("hscAvgDepth", kAvgDepthMin, kAvgDepthMax, depth);
    // The match is case-sensitive, so a pattern spelled "Stripes" does not count.
    const bool stripes = state_.settings.pattern.contains(QStringLiteral("stripe"), Qt::CaseSensitive);
    if (stripes) view_.hide({"lblNumberSeeds", "cmdSaveExtract"});
    // The pump passed to the stage lets events through during the run; those events then meet
    // stage_running_.
    const SpotStagePictures run = links_.spot_stage->run(state_, depth, [this] { ui_.pump_events(); });
    if (run.stripes) {
        view_.set_picture("picProcess", stripe_picture(state_.response_map, run.skeleton));
        view_.set_caption("lblPic2", QStringLiteral("thinned stripes on wavelet decomp"));
        view_.set_caption("lblPic3", QStringLiteral("binary image using 'liquid fill'"));
        view_.set_picture("picShapes", fill_picture(run.fill_preview));
    } else {
        view_.set_picture("picProcess", grey_picture(state_.response_map));
        view_.hide({"lblNumberSeeds", "cmdSaveExtract"});
        view_.show({"hscLimitSpots", "lblNumberSpots", "cmdToggleSpots", "cmdSeed"});
    }
    view_.refresh("picExtract");  // the merge removes the old circles
    const int count = state_.spot_table.spot_count;
    // The maximum is set before the value, so the value is clamped to the new spot count.
    set_limit_max(count);
    // For example, 40 spots with show_n_spots 25 count 25, and 10 spots count 10.
    set_limit_value(std::min(count, int(state_.settings.show_n_spots)));
    show_spot_count();
    // Twice when needed, so the new spots end up drawn and the button offers to hide them.
    toggle_spots();
    ui_.pump_events();
    if (view_.caption("cmdToggleSpots") == kShow) toggle_spots();
}

void PatternWindow::set_limit_max(int max) {
    // When the maximum falls below the current value, the value follows it and the counted spots
    // are redrawn; otherwise only the bar is updated.
    limit_max_ = std::max(0, max);
    if (limit_value_ > limit_max_) {
        limit_value_ = limit_max_;
        view_.set_scroll("hscLimitSpots", 0, limit_max_, limit_value_);
        limit_spots_changed();
    } else {
        view_.set_scroll("hscLimitSpots", 0, limit_max_, limit_value_);
    }
}

void PatternWindow::set_limit_value(int value) {
    value = std::clamp(value, 0, limit_max_);
    if (value == limit_value_) return;  // no change, no Change handler
    limit_value_ = value;
    view_.set_scroll("hscLimitSpots", 0, limit_max_, limit_value_);
    limit_spots_changed();
}

void PatternWindow::hscLimitSpots_change(int value) {
    // While busy or with the tools closed, the bar is put back to the current limit and nothing is
    // redrawn.
    if (busy() || !tools_open_) {
        view_.set_scroll("hscLimitSpots", 0, limit_max_, limit_value_);
        return;
    }
    limit_value_ = std::clamp(value, 0, limit_max_);
    limit_spots_changed();
}

void PatternWindow::limit_spots_changed() {
    // Old circles are cleared before the counted ones are drawn, so spots beyond the new limit
    // disappear.
    view_.refresh("picExtract");
    draw_counted_spots();
    show_spot_count();
}

void PatternWindow::draw_counted_spots() {
    for (const Circle& c : counted_spot_circles(state_.spot_table, limit_value_)) view_.draw_circle("picExtract", c);
}

void PatternWindow::show_spot_count() {
    view_.set_caption("lblNumberSpots", QStringLiteral("# spots = ") + QString::number(limit_value_));
}

void PatternWindow::cmdToggleSpots_click() {
    if (busy()) return;
    toggle_spots();
}

void PatternWindow::toggle_spots() {
    // The button's caption holds the state: "Show" means the spots are hidden, and any other
    // caption means they are drawn.
    if (view_.caption("cmdToggleSpots") != kShow) {
        view_.set_caption("cmdToggleSpots", kShow);
        view_.refresh("picExtract");
    } else {
        view_.set_caption("cmdToggleSpots", QStringLiteral("Hide"));
        draw_counted_spots();
    }
}

void PatternWindow::picExtract_mouse_down(int button, int shift, double x, double y) {
    if (busy() || !tools_open_) return;
    SpotTable& spots = state_.spot_table;
    // The spot functions take float coordinates; the circle for an added spot uses the original
    // doubles.
    const float fx = float(x), fy = float(y);
    if (button == kLeftButton) {
        if (!click_on_spot_grid(fx, fy)) {
            ui_.beep();  // beside the grid: no spot there
            return;
        }
        const AddedSpotType type = added_spot_type(shift);
        // add_spot gives the new number of counted spots, or a negative value when the table is
        // full.
        const int v = add_spot(spots, limit_value_, fx, fy, type);
        if (v < 0) {
            ui_.message(QStringLiteral("The spot table is full (%1 spots); delete a spot before adding another.")
                            .arg(SpotTable::kCapacity),
                        MsgButtons::Ok, MsgIcon::Exclamation);
            return;
        }
        view_.draw_circle("picExtract",
                          {x, y, kAddedSpotRadius, type == AddedSpotType::Light ? kBlue : kRed});
        // The maximum is raised before the value, so set_limit_value can reach the new spot.
        set_limit_max(spots.spot_count);
        set_limit_value(v);
    } else if (button == kRightButton) {
        const int v = delete_spot(spots, limit_value_, fx, fy);
        // An unchanged count means no spot was deleted at the click, so only the caption is
        // refreshed.
        if (v == limit_value_) {
            show_spot_count();
            return;
        }
        set_limit_max(spots.spot_count);
        set_limit_value(v);
        // The redraw comes after set_limit_value because that call redraws nothing when the value
        // has not changed.
        view_.refresh("picExtract");
        draw_counted_spots();
    } else {
        return;
    }
    show_spot_count();
}

void PatternWindow::picProcess_mouse_down(int button, int /*shift*/, double x, double y) {
    if (busy() || !tools_open_ || button != kRightButton) return;
    // A result of 0 means no spot was excluded, and the seeds are left as they are.
    if (exclude_spot_from_seeds(state_.spot_table, limit_value_, float(x), float(y)) == 0) return;
    place_seeds_and_dilate();
}

void PatternWindow::cmdSeed_click() {
    if (busy() || !tools_open_) return;
    place_seeds_and_dilate();
}

// Places seeds among the counted spots, shows the start distance, and redraws the detrended
// picture with each seed set's circles. It then dilates the counted spots into the two dilation
// pictures and shows the set count and save button.
void PatternWindow::place_seeds_and_dilate() {
    const Settings& s = state_.settings;
    const int v = limit_value_;
    const SeedOutcome outcome = place_seeds(state_.spot_table, v, s.show_n_spots, state_.border_width, state_.seed_sets);
    view_.set_caption("txtDist", QString::number(outcome.start_distance));

    view_.set_picture("picProcess", grey_picture(state_.fft_input));
    for (const Circle& c : seed_circles(state_.spot_table, state_.seed_sets)) view_.draw_circle("picProcess", c);

    dilation_ = dilate_spots(state_.spot_table, v, dilation_radius(s.dilate_proportion, v));
    view_.set_picture("picDilate_top", dilation_picture(dilation_->top));
    view_.set_picture("picDilate_bot", dilation_picture(dilation_->bot));

    view_.set_caption("lblNumberSeeds", QStringLiteral("# sets = ") + QString::number(state_.seed_sets.seed_set_count));
    view_.show({"lblNumberSeeds", "cmdSaveExtract"});
}

void PatternWindow::missing(const QString& piece) {
    // Reports the missing piece and asks the program to end.
    ui_.message(missing_handover_message(piece), MsgButtons::Ok, MsgIcon::Information);
    ui_.end_program();
}

}  // namespace tavrin
