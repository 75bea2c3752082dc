// Shade sampling, classification and mask painting.
#include "workbench_session.h"

#include <algorithm>
#include <cmath>
#include "colours.h"
#include "prompts.h"
#include "raster.h"
#include "rounding.h"
#include "session_names.h"

namespace tavrin::workbench {

int WorkbenchSession::selected_sample_class() const {
    // Returns the first checked of the three sample options, or 0 when none is checked.
    for (int k = 1; k <= 3; ++k)
        if (control(control_array_name("OptSample", k)).checked) return k;
    return 0;
}

QRgb WorkbenchSession::paint_colour() const {
    const int k = selected_sample_class();
    // The dark and light means are used only once samples of that class exist. The erase mean is
    // always used, and black is the fallback.
    if (k == kDarkPattern && samples_.dark_count > 0) return mean_colour(means_.dark);
    if (k == kLightPattern && samples_.light_count > 0) return mean_colour(means_.light);
    if (k == kEraseColour) return mean_colour(means_.erase);
    return colour::black;
}

void WorkbenchSession::update_shade_means_and_swatches() {
    update_shade_means(samples_, means_);
    // A swatch updates only for a class that has samples. Finish needs both dark and light
    // samples.
    if (samples_.dark_count > 0) c("PicSampled(1)").fill = mean_colour(means_.dark);
    if (samples_.light_count > 0) c("PicSampled(2)").fill = mean_colour(means_.light);
    c("PicSampled(3)").fill = colour::highlight;
    enable("CmdSampleFinish", samples_.dark_count > 0 && samples_.light_count > 0);
}

void WorkbenchSession::run_sample_midline() {
    // Only the first midline fraction for the tailbase setting is used.
    midline_samples_ = sample_midline(kp_, geo_, midline_fractions(state_.settings.tailbase).f[0]);
}

void WorkbenchSession::run_draw_sampling_band() {
    // The two scroll values set the band's layout.
    band_ = layout_sampling_band(*model_.state, kp_, midline_samples_, control("VScroll1").value,
                                 control("VScroll2").value);
    draw_sampling_band(photo_, band_);
}

void WorkbenchSession::sample_click() {
    // Sampling ends the midline phase and hides the edge options and OK until Finish.
    sampling_mode_ = true;
    midline_phase_ = false;
    c("OptionTop").checked = c("OptionBot").checked = false;
    show("OptionTop", false);
    show("OptionBot", false);
    show("cmdOK", false);
    // Earlier samples bring their swatches and Finish back; with none, Finish stays disabled.
    if (samples_.dark_count > 0 || samples_.light_count > 0)
        update_shade_means_and_swatches();
    else
        enable("CmdSampleFinish", false);
    show("PicSampleContainer");
    set_prompt(prompt::sample);
}

void WorkbenchSession::sample_finish_click() {
    show("OptionTop");
    show("OptionBot");
    show("PicSampleContainer", false);
    // Unticking paint sets sampling_mode_ to true, so the check below always turns sampling off
    // and refreshes after it.
    if (checked("ChkPaint")) paint_click(false);
    if (sampling_mode_) {
        sampling_mode_ = false;
        refresh();
    }
    // If both edges have fewer than three markers, the prompt asks for edges; otherwise a
    // two-class result prompts to show the mask.
    if (top_.count < 3 && bottom_.count < 3)
        set_prompt(prompt::edges);
    else if (class_count_ == 2)
        set_prompt(prompt::show_mask);
    show("CmdSample");
    if (class_count_ == 2) classify_shades();
}

void WorkbenchSession::restart_click() {
    // Restart rebuilds the mask and photo from erase_store_, empties samples, means and swatches,
    // and selects the first sample class.
    mask_ = erase_store_.copy();
    samples_.clear();
    enable("CmdSampleFinish", false);
    means_.dark = means_.light = means_.erase = {};
    means_.light_sum = means_.light_sum_sq = 0;
    for (int k = 1; k <= 3; ++k) c(control_array_name("PicSampled", k)).fill = 0;
    select_option("OptSample(1)");
    if (caption("CmdToggleControls") == QLatin1String("Hide Pins") && control("CmdToggleControls").visible)
        toggle_controls_click();
    photo_.reset(erase_store_);
    show_model_lines_ = false;
    place_pins();
    run_sample_midline();
    run_draw_sampling_band();
    // Paint mode is re-entered if it was ticked, restoring its controls after the reset.
    if (checked("ChkPaint")) paint_click(true);
}

void WorkbenchSession::scroll_change(const QString& name, int value) {
    c(name).value = value;
    // The old band is cleared before the new scroll value redraws it.
    photo_.clear_drawing();
    run_draw_sampling_band();
}

void WorkbenchSession::classify_shades() {
    // Without samples there is nothing to discriminate, so it asks for samples instead.
    if (samples_.sample_count == 0) {
        ui_.message(prompt::sample_shades, MsgButtons::Ok);
        return;
    }
    const ClassScores scores = discriminate(samples_, class_count_);
    show_model_lines_ = false;
    refresh();
    place_pins();
    run_sample_midline();
    run_draw_sampling_band();
    // Classification follows a fresh refresh and band layout, so it reads the current pins and
    // midline.
    classify_band(photo_, mask_, band_, means_, scores);
    if (caption("CmdToggleMask") == QLatin1String("Hide Mask")) toggle_mask_click();
}

// ------------------------------------------------------------------ painting

void WorkbenchSession::paint_click(bool ticked) {
    c("ChkPaint").checked = ticked;
    if (ticked) {
        // Painting hides the model lines and pins, keeps strokes on the persistent image, and
        // selects the erase class as the default colour.
        show_model_lines_ = false;
        if (caption("CmdToggleModel") == QLatin1String("Hide Model")) toggle_model_click();
        if (caption("CmdToggleControls") == QLatin1String("Hide Pins")) toggle_controls_click();
        show("CmdUndo");
        photo_.set_persistent_drawing(true);
        sampling_mode_ = false;
        select_option("OptSample(3)");
        refresh();
        show("PicPaintContainer");
        select_option("OptPaint(0)");
        set_prompt(prompt::paint);
    } else {
        photo_.set_persistent_drawing(false);
        show("PicPaintContainer", false);
        show("CmdUndo", false);
        sampling_mode_ = true;
        set_prompt(prompt::sample);
        // Turning paint off returns to sampling and drops the brush cursor.
        brush_cursor_ = false;
    }
}

// The snapshot copies both images, so later strokes cannot change it.
void WorkbenchSession::save_undo_images() { undo_ = UndoSnapshot{photo_.persistent().copy(), mask_.copy()}; }

void WorkbenchSession::undo_click() {
    if (!undo_) return;  // nothing painted yet
    // The snapshot is kept, so repeated Undo returns to the same point rather than stepping
    // further back.
    mask_ = undo_->mask.copy();
    photo_.set_persistent(undo_->photo);
}

void WorkbenchSession::picture_mouse_down(Button b, double x, double y) {
    if (!loaded_ || photo_.empty()) return;
    if (checked("ChkPaint")) {
        // A snapshot is taken on each press, so Undo reverts the whole stroke the press begins.
        save_undo_images();
        picture_mouse_move(b, x, y);
    } else if (sampling_mode_) {
        // With no sample class chosen, a press samples nothing.
        if (const int k = selected_sample_class()) sample_shades_at(photo_, mask_, samples_, x, y, k, 1);
    }
}

void WorkbenchSession::picture_mouse_move(std::optional<Button> held, double x, double y) {
    if (!loaded_ || photo_.empty() || !held) return;
    if (checked("ChkPaint")) {
        const Brush brush = brush_for(checked("OptPaint(1)") ? 1 : 0);
        // The right button rubs paint out from erase_store_; the left paints in the class colour.
        if (*held == Button::Right)
            rub_out(photo_, erase_store_, x, y, brush);
        else
            paint_disc(photo_, x, y, brush, paint_colour());
    } else if (sampling_mode_) {
        if (const int k = selected_sample_class()) sample_shades_at(photo_, mask_, samples_, x, y, k, 1);
    }
}

void WorkbenchSession::mask_mouse_down(Button b, double x, double y) {
    if (mask_.isNull()) return;
    save_undo_images();
    const QPoint p(int(round_even(x)), int(round_even(y)));
    // Left fills dark from the point with the dark mean; right only sets the start point for the
    // line drawn while dragging.
    if (b == Button::Left)
        fill_dark(mask_, photo_, p.x(), p.y(), mean_colour(means_.dark));
    else if (b == Button::Right)
        mask_point_ = photo_point_ = p;
    photo_.set_persistent_drawing(false);
}

void WorkbenchSession::mask_mouse_move(std::optional<Button> held, double x, double y) {
    if (mask_.isNull()) return;
    if (held == Button::Right) {
        const QPoint p(int(round_even(x)), int(round_even(y)));
        // Each drag step draws from the last point to the new one, then makes the new point the
        // start of the next segment.
        mask_line(mask_, photo_, mask_point_, photo_point_, p, mean_colour(means_.dark));
        mask_point_ = photo_point_ = p;
    }
    // After any mask edit, persistent drawing on the photo is switched off.
    photo_.set_persistent_drawing(false);
}

}  // namespace tavrin::workbench
