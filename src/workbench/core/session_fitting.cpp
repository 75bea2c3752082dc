// Continue, Initial Fit and Fit.
#include "workbench_session.h"

#include <algorithm>
#include <cmath>
#include "colours.h"
#include "prompts.h"
#include "raster.h"
#include "rounding.h"
#include "session_names.h"

namespace tavrin::workbench {

// Offers the top and bottom edge options with the edge prompt; used when highlighting is off.
void WorkbenchSession::edge_options_step() {
    show("OptionTop");
    show("OptionBot");
    set_prompt(prompt::edges);
}

void WorkbenchSession::init_fit_click() {
    if (!loaded_) return;
    // The flag is raised on every press, so the fit_click that Initial Fit runs below is treated
    // as the first fit.
    first_fit_pending_ = true;
    const bool hl = state_.settings.do_highlight;
    // With no midline yet, it prompts for one; without highlighting it also offers edge marking.
    if (kp_.midline.count == 0) {
        ui_.message(prompt::place_midline, MsgButtons::Ok);
        if (!hl) edge_options_step();
        return;
    }
    // In the midline phase the button acts as Continue. It needs two midline points, ends the
    // phase, places the pins and puts the two nose anchors on each edge as markers 0 and 1.
    if (midline_phase_) {
        if (kp_.midline.count < 2) {
            ui_.message(QStringLiteral("please place midline: at least two points, from tail to nose"), MsgButtons::Ok);
            return;
        }
        geo_.length = 0;
        show("CmdInitFit", false);
        midline_phase_ = false;
        place_pins();
        for (int i = 0; i < model_.special_count(); ++i) show(names::pin(i)), show(names::label_row(i), false);
        if (caption("CmdToggleControls") == QLatin1String("Show Pins")) toggle_controls_click();
        show("CmdToggleControls");
        place_nose_edge_anchors(kp_, geo_.length, top_, bottom_);
        for (int k = 0; k < 2; ++k) {
            put_marker(names::top(k), top_.marker[k], colour::blue);
            put_marker(names::bottom(k), bottom_.marker[k], colour::red);
        }
        run_sample_midline();
        // With highlighting, shade sampling takes over from edge marking.
        if (hl) {
            run_draw_sampling_band();
            sample_click();
            return;
        }
        edge_options_step();
        return;
    }
    // Initial Fit
    show_model_lines_ = true;
    c("OptionTop").checked = c("OptionBot").checked = false;
    if (caption("CmdToggleControls") == QLatin1String("Hide Pins")) toggle_controls_click();
    show_projections_ = false;
    // The fit reads the edges as marked on this photograph, never an earlier one's.
    order_edge_points(kp_, top_, bottom_, geo_.projection_start, state_.settings.tailbase, state_.settings.no_order);
    // A non-zero result stops here, so Fit is never shown for marks the model could not be placed
    // on.
    const Long result = initial_fit(model_, kp_, state_.settings.model_settings, checked("chkLockPitch"), random_());
    if (result != 0) {
        ui_.message(QStringLiteral("The body model could not be placed on these marks. Mark the midline from tail to "
                                   "nose (at least two points) and try again."),
                    MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    refresh();
    show_projections_ = false;
    show("CmdFit");
    enable("CmdFit");
    // This first fit runs with first_fit_pending_ set, so it never enables Extract; a later Fit
    // press does.
    fit_click();
    if (caption("CmdToggleModel") == QLatin1String("Show Model")) toggle_model_click();
    show("CmdToggleModel");
    set_prompt(prompt::fit);
    if (!hl) edge_options_step();
}

void WorkbenchSession::fit_click() {
    if (!loaded_ || !control("CmdFit").enabled) return;
    show_model_lines_ = true;
    c("OptionTop").checked = c("OptionBot").checked = false;
    show_projections_ = true;
    order_edge_points(kp_, top_, bottom_, geo_.projection_start, state_.settings.tailbase, state_.settings.no_order);
    const bool pending = first_fit_pending_;
    // The pending flag tells refit whether this is the fit straight after Initial Fit.
    const Long result = refit(model_, kp_, state_.settings.model_settings, pending);
    refresh();
    // Extract appears only after a later fit that succeeds.
    if (!pending && result == 0) {
        show("cmdExtract");
        enable("cmdExtract");
        set_prompt(prompt::extract);
    }
    // The edge caps are dropped and the pending flag cleared whatever the fit's result.
    drop_edge_caps(kp_);
    first_fit_pending_ = false;
    show_projections_ = false;
    // Only the caption changes here; toggle_model_click is not called.
    if (caption("CmdToggleModel") == QLatin1String("Show Model")) c("CmdToggleModel").caption = QStringLiteral("Hide Model");
    if (result != 0)
        ui_.message(QStringLiteral("The body model could not be fitted to these marks."), MsgButtons::Ok,
                    MsgIcon::Exclamation);
}

}  // namespace tavrin::workbench
