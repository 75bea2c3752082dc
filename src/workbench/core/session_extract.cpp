// Extract, OK and Scrap, and the drawing file they write.
#include "workbench_session.h"

#include <algorithm>
#include <cmath>
#include "colours.h"
#include "extract_outcome.h"
#include "prompts.h"
#include "raster.h"
#include "rounding.h"
#include "session_names.h"

namespace tavrin::workbench {

// Returns the path written, or empty when the cell name gives no file name. error is set either
// way: to a message, or to what write_drawing_file returns.
QString WorkbenchSession::write_drawing(QString& error) {
    const QString path = drawing_path();
    if (path.isEmpty()) {
        // The empty-path case writes nothing, and its message names the cell.
        error = QStringLiteral("The cell name \"%1\" cannot be used as a file name, so its drawing was not saved.")
                    .arg(record_.cell);
        return {};
    }
    error = write_drawing_file(path, DrawingRecord{kp_, crop_record_});
    return path;
}

bool WorkbenchSession::save_drawing(QString& error) {
    // Edge markers become whole-number polyline points, rounded halves to even. The count is
    // capped at kMaxPoints so the record's arrays are not overrun.
    auto from_markers = [](const EdgeMarkers& e, KnownPoints::Polyline& p) {
        const int n = std::min(e.count, KnownPoints::kMaxPoints);
        for (int i = 0; i < n; ++i) p.x[i] = to_long(e.marker[i].x()), p.y[i] = to_long(e.marker[i].y());
        p.count = n;
    };
    from_markers(top_, kp_.top);
    from_markers(bottom_, kp_.bottom);
    write_drawing(error);
    // Reports success only when no error text came back.
    return error.isEmpty();
}

void WorkbenchSession::extract_click() {
    if (!loaded_ || !control("cmdExtract").enabled || photo_.empty()) return;
    const ModelSettings& ms = state_.settings.model_settings;
    ExtractGrid g;
    // The grid has twice the core rows and columns; for example, core settings of 10 by 20 give a
    // 20 by 40 grid.
    g.rows = 2 * ms.core_rows;
    g.cols = 2 * ms.core_cols;
    g.oversampling = ms.oversampling;
    g.y0 = model_.extract_region.y0;
    g.y1 = model_.extract_region.y1;
    g.t0 = model_.extract_region.theta0;
    g.t1 = model_.extract_region.theta1;
    // A bad grid or an unreadable angle stops Extract before anything is saved.
    if (const QString err = check_extract_grid(g); !err.isEmpty()) {
        ui_.message(err, MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    const auto max_angle = parse_view_angle(caption("txtAngle"));
    if (!max_angle) {
        ui_.message(QStringLiteral("The largest viewing angle \"%1\" is not a number.").arg(caption("txtAngle")),
                    MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    QString error;
    // A failed save is reported, but the extraction still goes on.
    if (!save_drawing(error)) ui_.message(error, MsgButtons::Ok, MsgIcon::Exclamation);
    get_model_parms(model_.fitted.data());
    // These are the four corners of the extract region, as (y, theta) pairs: (y0,t0), (y0,t1),
    // (y1,t0), (y1,t1).
    const double corners[8] = {g.y0, g.t0, g.y0, g.t1, g.y1, g.t0, g.y1, g.t1};
    // The buffer holds two values for each of kPositionsSide squared positions, and starts zeroed.
    std::vector<Long> positions(2 * std::size_t(kPositionsSide) * kPositionsSide, 0);
    get_sampling_positions(model_.state.get(), &ms, g.rows, g.cols, corners, positions.data());

    show_model_lines_ = false;
    // Pins, model lines and the mask view are switched off before sampling, so that only the photo
    // is refreshed.
    if (caption("CmdToggleControls") == QLatin1String("Hide Pins") && control("CmdToggleControls").visible)
        toggle_controls_click();
    if (caption("CmdToggleModel") == QLatin1String("Hide Model") && control("CmdToggleModel").visible)
        toggle_model_click();
    if (caption("CmdToggleMask") == QLatin1String("Hide Mask")) toggle_mask_click();
    refresh();
    // A three-class highlight is reclassified with two classes before sampling.
    if (state_.settings.do_highlight && class_count_ == 3) {
        class_count_ = 2;
        classify_shades();
        show("CmdToggleMask");
        // The classification leaves the sampling band drawn over the photo; the samples
        // must read the animal, not the band's lines.
        photo_.clear_drawing();
    }
    ExtractSources src{photo_, mask_, positions, {}, state_.settings.do_highlight, sampling_mode_,
                       state_.settings.YellowBlack, *max_angle};
    // The normals callback captures model_ and ms by reference, so it must only be called during
    // sample_extract below.
    src.normals = [&](const std::vector<double>& y_theta) {
        return view_normals(*model_.state, ms, y_theta);
    };
    const ExtractResult res = sample_extract(g, src, state_.extract);
    picture_cell_ = res.picture_cell;
    // The cell and masked counts feed confirm_mostly_masked when OK is pressed.
    extract_cells_ = g.rows * g.cols;
    extract_masked_ = res.masked;
    centre_view_angle_ = res.centre_view_angle;
    show("PictureCell");
    set_prompt(prompt::extracted);
    show("CmdUndo");
    show("cmdOK");
    show("chkTagged");
    show("CmdSample");
}

// An extract that shows almost nothing of the animal (a model fitted facing away, a
// grid off the photograph) is worth nothing to the comparisons: OK asks first.
bool WorkbenchSession::confirm_mostly_masked() {
    // With no extract yet there is nothing to judge, so OK proceeds.
    if (extract_cells_ <= 0) return true;
    const int open = extract_cells_ - extract_masked_;
    // Example: with 800 cells and 650 masked, open is 150. The extract passes without a question
    // only if 150 is at least kMinUnmaskedShare times 800.
    if (open >= kMinUnmaskedShare * extract_cells_) return true;
    const QString text =
        QStringLiteral("Only %1 of the %2 cells of this extract show the animal; the rest is masked.\n\n"
                       "Accept it anyway? Choose 'No' to go back and refit or re-extract.")
            .arg(open)
            .arg(extract_cells_);
    // Answering No leaves the session open.
    return ui_.message(text, MsgButtons::YesNo, MsgIcon::Exclamation) == MsgResult::Yes;
}

void WorkbenchSession::ok_click() {
    if (closed_) return;
    if (!confirm_mostly_masked()) return;
    show_model_lines_ = true;
    QString error;
    // The drawing is written again on OK. A failure blocks acceptance, and closed_ stays false.
    write_drawing(error);
    if (!error.isEmpty()) {
        ui_.message(error + QStringLiteral("\n\nThe extract was not accepted."), MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    AcceptInputs in;
    in.tagged_ticked = checked("chkTagged");
    in.stored_tagged = record_.tagged;
    in.centre_view_angle = centre_view_angle_;
    in.model_scale = model_.fitted[5];
    in.crop_magnification = crop_magnification_;
    in.facing_right = midline_samples_.facing_right;
    in.cell_type = state_.settings.cell_type;
    const ExtractFields fields = accept_fields(in, state_.extract);
    // The writer is optional. When present, its error also blocks acceptance.
    if (writer_) {
        if (const QString err = writer_(fields); !err.isEmpty()) {
            ui_.message(err + QStringLiteral("\n\nThe extract was not accepted."), MsgButtons::Ok, MsgIcon::Exclamation);
            return;
        }
    }
    // accepted and closed_ are set only after both writes have succeeded.
    state_.extract.accepted = true;
    closed_ = true;
}

void WorkbenchSession::scrap_click() {
    // Scrap writes nothing and just closes with scrapped set.
    show_model_lines_ = true;
    state_.extract.scrapped = true;
    closed_ = true;
}

}  // namespace tavrin::workbench
