// The crop of the photograph and Retrieve of a saved drawing.
#include "workbench_session.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include "colours.h"
#include "crop.h"
#include "retrieve_marks.h"
#include "prompts.h"
#include "raster.h"
#include "rounding.h"
#include "session_names.h"

namespace tavrin::workbench {

void WorkbenchSession::crop_mouse_down(Button b, double x, double y) {
    // Clicks are ignored until a photograph is loaded, and once both corners have been taken.
    if (!loaded_ || crop_clicks_ >= 2) return;
    // A right click takes the whole box: it sets both corners and crop_clicks_ to 1, and the
    // increment below makes it 2, so the crop is applied at once.
    if (b == Button::Right) {
        crop_corners_[0] = QPoint(0, 0);
        crop_corners_[1] = QPoint(box_.width(), box_.height());
        crop_clicks_ = 1;
    } else {
        // A left click stores corner 0 and then corner 1, rounded halves to even, and leaves a red
        // dot on the crop box.
        crop_corners_[crop_clicks_] = QPoint(int(round_even(x)), int(round_even(y)));
        raster::fill_circle(crop_box_, int(round_even(x)), int(round_even(y)), 1, colour::red);
    }
    ++crop_clicks_;
    // Only the second corner applies the crop.
    if (crop_clicks_ > 1) apply_crop();
    c("OptionTop").checked = c("OptionBot").checked = false;
}

void WorkbenchSession::show_crop_result(const QImage& picture) {
    photo_.reset(picture);
    // erase_store_ keeps the unpainted cropped photo; rub-out, Restart and the mask start all copy
    // from it.
    erase_store_ = photo_.persistent().copy();
    mask_ = erase_store_.copy();
}

void WorkbenchSession::apply_crop() {
    const auto crop = compute_crop(crop_corners_[0], crop_corners_[1], box_, photograph_.size(), box_);
    if (!crop) {
        // Two corners on one row or one column mark nothing: start the crop again.
        crop_clicks_ = 0;
        // Redrawing the whole photograph also wipes the red corner dots, ready for two fresh
        // clicks.
        crop_box_ = render_whole(photograph_, box_);
        ui_.message(QStringLiteral("The marked rectangle has no area. Click the upper-left and then the lower-right "
                                   "corner of the animal, or right-click for the whole image."),
                    MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    // The record is kept for write_drawing, which saves it with the marks.
    crop_record_ = crop->record;
    crop_magnification_ = crop->magnification;
    show_crop_result(render_crop(photograph_, crop_record_, box_));
    show("PicBoxCrop", false);
    show("Picture1");
    refresh();
    show("CmdInitFit");
    set_prompt(prompt::midline);
}

void WorkbenchSession::retrieve_click() {
    if (!loaded_ || !control("CmdRetrieve").enabled) return;
    const DrawingReadResult read = read_drawing_file(drawing_path(), photograph_.size());
    // A failed read shows its error and changes nothing in the session.
    if (!read.record) {
        ui_.message(read.error, MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    kp_ = read.record->known_points;
    crop_record_ = read.record->crop;
    // Counts beyond the record's room would read past it.
    for (KnownPoints::Polyline* p : {&kp_.midline, &kp_.top, &kp_.bottom})
        p->count = std::clamp<Long>(p->count, 0, KnownPoints::kMaxPoints);
    // The midline is also capped at kMidlineMarkers, the number of midline marker controls.
    kp_.midline.count = std::min<Long>(kp_.midline.count, kMidlineMarkers);
    // The marks go back on the same places of the photograph, whatever the size of the
    // marking box they were made on, and in the order a fresh marking gives the fit.
    rescale_marks(kp_, QSize(crop_record_.dest_width, crop_record_.dest_height), box_);
    // After rescaling, the record describes the present box, so a later save stores sizes that
    // match the marks.
    crop_record_.dest_width = Integer(box_.width());
    crop_record_.dest_height = Integer(box_.height());
    orient_edges_from_nose(kp_);
    crop_magnification_ = saved_crop_magnification(crop_record_, photograph_.size());
    show_crop_result(render_crop(photograph_, crop_record_, box_));
    if (crop_clicks_ < 2) {
        show("PicBoxCrop", false);
        show("Picture1");
    }
    refresh();
    // The length is cleared before place_pins, as it is when Continue leaves the midline phase.
    geo_.length = 0;
    place_pins();
    for (int i = 0; i < model_.special_count(); ++i) show(names::pin(i)), show(names::label_row(i), false);
    // Only edges of more than two points restore the fitting state: the counts are capped at
    // EdgeMarkers::kMax and the midline phase ends.
    if (kp_.top.count > 2 && kp_.bottom.count > 2) {
        top_.count = std::min<int>(kp_.top.count, EdgeMarkers::kMax);
        bottom_.count = std::min<int>(kp_.bottom.count, EdgeMarkers::kMax);
        c("CmdInitFit").caption = QStringLiteral("Initial Fit");
        midline_phase_ = false;
    }
    // Points 0 and 1 are the nose anchors. They are placed but hidden, and are also copied into
    // working.
    auto restore = [&](EdgeMarkers& e, const KnownPoints::Polyline& p, QString (*name)(int), QRgb fill) {
        // The loop bound is capped at kMaxPoints because the polyline arrays hold no more.
        for (int i = 0; i < std::min<int>(e.count, KnownPoints::kMaxPoints); ++i) {
            e.marker[i] = QPointF(p.x[i], p.y[i]);
            put_marker(name(i), e.marker[i], fill);
            show(name(i), i >= 2);
            if (i < 2) e.working[i] = e.marker[i];
        }
    };
    restore(top_, kp_.top, names::top, colour::blue);
    restore(bottom_, kp_.bottom, names::bottom, colour::red);
    for (int i = 0; i < kp_.midline.count; ++i) {
        put_marker(names::midline(i), QPointF(kp_.midline.x[i], kp_.midline.y[i]), colour::magenta);
        show(names::midline(i));
    }
    run_sample_midline();
    const bool hl = state_.settings.do_highlight;
    // With highlighting, the sampling band is drawn and shade sampling begins at once.
    if (hl) {
        run_draw_sampling_band();
        show("CmdToggleMask");
    }
    show("CmdToggleControls");
    show("CmdInitFit");
    if (hl) {
        show("CmdSample");
        sample_click();
    }
}

}  // namespace tavrin::workbench
