/*
 * Holds the extraction window's control states in a name-keyed map and carries out its events on
 * them. design_controls builds every control afresh; the constructor and each load call it, so
 * control changes made before a load are replaced. load resets the per-picture state, reads the
 * photograph and the body model, and on any failure goes through fail_load, leaving loaded_ false.
 * The small handlers flip flags, captions and visibility, and paint_handler draws the model
 * outline and point projections onto the photo canvas as temporary drawing that refresh clears and
 * redraws.
 */
#include "workbench_session.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include "shared/helpers/random_draws.h"
#include "colours.h"
#include "crop.h"
#include "extract_outcome.h"
#include "photo_file.h"
#include "prompts.h"
#include "raster.h"
#include "rounding.h"
#include "session_names.h"

namespace tavrin::workbench {

// For 1920 by 1080 pixels, h * 1.5 = 24300 is below w = 28800, so height = 16200 * 650 / 11520 =
// 914.06, width = 1371.09, rounded to 1371 by 914.
QSize picture_box_size(QSize screen) {
    // The design sizes are for a screen of 16000 by 11520 twips (15 twips a pixel).
    const double w = screen.width() * 15.0, h = screen.height() * 15.0;
    double width, height;
    if (h * 1.5 > w) {
        width = w * 1000.0 / 16000.0;
        height = width * 2.0 / 3.0;
    } else {
        height = h * 650.0 / 11520.0;
        width = height * 3.0 / 2.0;
    }
    return QSize(int(round_even(width)), int(round_even(height)));
}

// ("PicSampled", 2) gives "PicSampled(2)".
QString control_array_name(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}


WorkbenchSession::WorkbenchSession(SharedState& state, UiPort& ui) : state_(state), ui_(ui) {
    // The lambda owns its generator and is mutable, so each call advances it; set_random_source
    // replaces it.
    random_ = [gen = std::mt19937(std::random_device{}())]() mutable { return draw_unit(gen); };
    design_controls();
}

const ControlView& WorkbenchSession::control(const QString& name) const {
    const auto it = controls_.find(name);
    // Unknown names return the default none_ without inserting, unlike c(), which creates the
    // entry.
    return it == controls_.end() ? none_ : it->second;
}
bool WorkbenchSession::checked(const QString& name) const { return control(name).checked; }
QString WorkbenchSession::caption(const QString& name) const { return control(name).caption; }

QString WorkbenchSession::drawing_path() const {
    return drawing_file_path(state_.folders.data_folder, record_.cell);
}

// The controls as the window's design has them; each showing recreates them.
void WorkbenchSession::design_controls() {
    // Clearing first returns every control, including values, points and checks, to its design
    // state.
    controls_.clear();
    auto add = [&](const QString& name, bool visible, const QString& cap = {}, bool enabled = true) {
        ControlView v;
        v.visible = visible;
        v.caption = cap;
        v.enabled = enabled;
        controls_[name] = v;
    };
    add("PicBoxCrop", true);
    add("Label1", true);
    add("Picture1", false);
    add("PicBoxOriginal", false);
    add("PicEraseStore", false);
    add("PicDiscrim", false);
    add("PictureCell", false);
    add("SPlabels", true);
    add("PicPaintContainer", false);
    add("OptPaint(0)", true, "Large brush");
    add("OptPaint(1)", true, "Detail");
    // One option of each group starts checked.
    c("OptPaint(0)").checked = true;
    add("PicSampleContainer", false);
    add("OptSample(1)", true, "dark pattern area");
    add("OptSample(2)", true, "light pattern area");
    add("OptSample(3)", true, "erase colour");
    c("OptSample(1)").checked = true;
    for (int k = 1; k <= 3; ++k) add(control_array_name("PicSampled", k), true);
    add("VScroll1", true);
    c("VScroll1").value = 15;
    add("VScroll2", true);
    c("VScroll2").value = 15;
    add("ChkPaint", true, "Paint");
    add("CmdRestart", true, "Restart");
    add("CmdSampleFinish", true, "Finish");
    add("txtAngle", true, "65");
    add("CmdRetrieve", true, "Retrieve", false);
    add("CmdSample", false, "Sample");
    add("CmdInitFit", false, "Initial Fit");
    add("CmdFit", false, "Fit", false);
    add("cmdExtract", false, "Extract", false);
    add("cmdOK", false, "OK");
    add("chkTagged", false, "tagged?");
    add("CmdToggleMask", false, "Show Mask");
    add("CmdToggleControls", false, "Hide Pins");
    add("CmdToggleModel", false, "Hide Model");
    add("OptionTop", false, "right");
    add("OptionBot", false, "left");
    add("CmdUndo", false, "Undo");
    add("chkLockPitch", true, "lock pitch");
    c("chkLockPitch").checked = true;
    add("cmdScrap", true, "Scrap");
    add("LabInstruct", true, prompt::crop);
    // Pins start hidden; label rows show the caption "Label1" with a white fill until load renames
    // them.
    for (int i = 0; i < kPins; ++i) {
        add(names::pin(i), false);
        c(names::pin(i)).fill = colour::pin;
        add(names::label_row(i), true, "Label1");
        c(names::label_row(i)).fill = colour::white;
    }
    for (int i = 0; i < kMidlineMarkers; ++i) add(names::midline(i), false);
    for (int i = 0; i < EdgeMarkers::kMax; ++i) add(names::top(i), false), add(names::bottom(i), false);
    c("SPlabels").point = kLabelListAt;
    label_list_at_ = kLabelListAt;
}

// Clears loaded_, puts the message with the Scrap hint in the prompt, and shows it in a message
// box.
void WorkbenchSession::fail_load(const QString& message) {
    loaded_ = false;
    set_prompt(message + QStringLiteral(" Click 'Scrap' or close the window."));
    ui_.message(message, MsgButtons::Ok, MsgIcon::Exclamation);
}

bool WorkbenchSession::load(const ImageRecord& record, QSize box, RecordWriter writer) {
    // The controls are rebuilt before the new record's captions and states are applied.
    design_controls();
    record_ = record;
    writer_ = std::move(writer);
    box_ = box;
    // The label list keeps its place at the marking box's top-right corner.
    label_list_at_ = QPointF(std::max(0.0, box.width() - (1000.0 - kLabelListAt.x())), kLabelListAt.y());
    c("SPlabels").point = label_list_at_;
    closed_ = false;
    loaded_ = false;
    // samples_ and show_model_lines_ are not reset here, so they carry over between pictures.
    extract_cells_ = extract_masked_ = 0;
    brush_cursor_ = false;
    undo_.reset();
    photograph_ = crop_box_ = erase_store_ = mask_ = picture_cell_ = QImage();
    photo_ = PhotoCanvas();
    show_projections_ = false;
    crop_clicks_ = 0;
    top_.count = bottom_.count = 0;
    midline_phase_ = true;
    class_count_ = 3;
    first_fit_pending_ = false;
    crop_magnification_ = 1;

    QString cap = record.cell + QStringLiteral(", ID: ") + record.id;
    if (!record.comments.isEmpty()) cap += QStringLiteral(", ") + record.comments;
    c("Label1").caption = cap;
    // Lets the window process events, so the caption can show before the file reads.
    ui_.pump_events();

    const Settings& s = state_.settings;
    if (!is_safe_cell_name(record.photo)) {
        fail_load(QStringLiteral("The photo name \"%1\" cannot be used as a file name.").arg(record.photo));
        return false;
    }
    const QString photo_path = state_.folders.newpics_folder + record.photo + QStringLiteral(".jpg");
    PhotoRead photo = read_photo(photo_path);
    if (photo.image.isNull()) {
        fail_load(photo.error);
        return false;
    }
    if (!photo.warning.isEmpty()) ui_.message(photo.warning, MsgButtons::Ok, MsgIcon::Exclamation);
    // Converting to RGB32 gives every later pixel read one format.
    photograph_ = std::move(photo.image).convertToFormat(QImage::Format_RGB32);
    crop_box_ = render_whole(photograph_, box_);

    const QString draw_path = drawing_path();
    // Retrieve is enabled only when the drawing path is non-empty and its file exists.
    enable("CmdRetrieve", !draw_path.isEmpty() && QFileInfo::exists(draw_path));

    if (!is_safe_cell_name(s.model_fname)) {
        fail_load(QStringLiteral("The body-model file name \"%1\" of this aspect cannot be used as a file name.")
                      .arg(s.model_fname));
        return false;
    }
    // An empty string from load_body_model means success; anything else is the message shown.
    if (const QString err = load_body_model(model_, kp_, state_.folders.data_folder + s.model_fname); !err.isEmpty()) {
        fail_load(err);
        return false;
    }
    // Pins past the model's special points keep their design captions.
    for (int i = 0; i < model_.special_count(); ++i) {
        c(names::pin(i)).caption = QString::fromLatin1(model_.special_point_names[i].c_str());
        c(names::pin(i)).fill = colour::pin;
        c(names::label_row(i)).caption = QString::fromLatin1(special_point_label(model_.special_point_names[i]).c_str());
        c(names::label_row(i)).fill = colour::white;
        show(names::label_row(i), false);
    }
    for (int w = 11; w <= 15; ++w) kp_.weight[w] = 1000;
    // The midline is emptied before reset_model.
    kp_.midline.count = 0;
    reset_model(model_, kp_, s.model_settings);

    show("PictureCell", false);
    show("PicBoxCrop");
    c("CmdInitFit").caption = QStringLiteral("Continue");
    show("OptionBot", false);
    show("OptionTop", false);
    means_ = ShadeMeans{};
    // Set only after the photo and model have both loaded.
    loaded_ = true;
    return true;
}


// ------------------------------------------------------------------ small handlers

void WorkbenchSession::label1_click() { show("Label1", false); }

// Works like radio buttons: in the named option's group only that option stays checked.
void WorkbenchSession::select_option(const QString& name) {
    for (const char* group : {"OptSample(", "OptPaint("})
        if (name.startsWith(QLatin1String(group)))
            for (auto& [n, v] : controls_)
                if (n.startsWith(QLatin1String(group))) v.checked = n == name;
    if (name == QLatin1String("OptionTop") || name == QLatin1String("OptionBot")) {
        c("OptionTop").checked = name == QLatin1String("OptionTop");
        c("OptionBot").checked = name == QLatin1String("OptionBot");
    }
    if (name == QLatin1String("OptionBot")) option_bot_click();
    // The brush cursor is on only for the large brush while Paint is ticked.
    if (name.startsWith(QLatin1String("OptPaint("))) brush_cursor_ = name == QLatin1String("OptPaint(0)") && checked("ChkPaint");
}

void WorkbenchSession::option_bot_click() { show("CmdInitFit"); }

void WorkbenchSession::option_bot_dblclick() {
    // Keeps the first two bottom markers and hides the rest; with two or fewer nothing changes.
    for (int i = 2; i < bottom_.count; ++i) show(names::bottom(i), false);
    bottom_.count = std::min(bottom_.count, 2);
}

void WorkbenchSession::option_top_dblclick() {
    for (int i = 2; i < top_.count; ++i) show(names::top(i), false);
    top_.count = std::min(top_.count, 2);
}

void WorkbenchSession::toggle_controls_click() {
    // A caption of "Hide Pins" means the markers are shown, so this click hides them. Midline
    // markers are capped at kMidlineMarkers, and edge markers from index 2 on are switched.
    const bool on = caption("CmdToggleControls") != QLatin1String("Hide Pins");
    c("CmdToggleControls").caption = on ? QStringLiteral("Hide Pins") : QStringLiteral("Show Pins");
    for (int i = 0; i < model_.special_count(); ++i) show(names::pin(i), on);
    for (int i = 0; i < std::min<int>(kp_.midline.count, kMidlineMarkers); ++i) show(names::midline(i), on);
    for (int i = 2; i < top_.count; ++i) show(names::top(i), on);
    for (int i = 2; i < bottom_.count; ++i) show(names::bottom(i), on);
}

void WorkbenchSession::toggle_model_click() {
    // The flag is set before paint_handler, which draws nothing while it is false.
    if (caption("CmdToggleModel") != QLatin1String("Hide Model")) {
        show_model_lines_ = true;
        paint_handler();
        c("CmdToggleModel").caption = QStringLiteral("Hide Model");
    } else {
        photo_.clear_drawing();
        show_model_lines_ = false;
        c("CmdToggleModel").caption = QStringLiteral("Show Model");
    }
}

void WorkbenchSession::toggle_mask_click() {
    if (caption("CmdToggleMask") == QLatin1String("Hide Mask")) {
        show("PicDiscrim", false);
        show("CmdUndo", false);
        c("CmdToggleMask").caption = QStringLiteral("Show Mask");
        // The prompt changes only when class_count_ is 2.
        if (class_count_ == 2) set_prompt(prompt::extracted);
    } else {
        show("PicDiscrim");
        show("CmdUndo");
        c("CmdToggleMask").caption = QStringLiteral("Hide Mask");
        if (class_count_ == 2) set_prompt(prompt::mask_shown);
    }
}

void WorkbenchSession::set_checked(const QString& name, bool ticked) {
    // ChkPaint goes through paint_click instead of setting its flag here.
    if (name == QLatin1String("ChkPaint")) {
        paint_click(ticked);
        return;
    }
    c(name).checked = ticked;
}

void WorkbenchSession::set_text(const QString& name, const QString& text) { c(name).caption = text; }

// ------------------------------------------------------------------ drawing

void WorkbenchSession::refresh() {
    photo_.clear_drawing();
    paint_handler();
}

void WorkbenchSession::paint_handler() {
    // Nothing is drawn while model lines are hidden or the photo is empty.
    if (!show_model_lines_ || photo_.empty()) return;
    const bool was = photo_.persistent_drawing();
    // The old persistence is restored at the end, so the outline goes into the drawing that
    // clear_drawing removes.
    photo_.set_persistent_drawing(false);  // the outline is always temporary drawing
    for (const QLine& l : model_outline(model_)) photo_.line(l.x1(), l.y1(), l.x2(), l.y2(), colour::model_line);
    if (show_projections_) {
        const ModelState& st = *model_.state;
        for (int d = 0; d < model_.special_count(); ++d) {
            const QPoint s = body_point_on_screen(model_, state_.settings.model_settings, st.special_y[d], st.special_theta[d]);
            // For a placed point, a red line runs from each pin captioned with its name, from the
            // pin's marker point (a quarter of the marker size, 2.25 pixels, in from its corner),
            // to the projected point; unplaced points get only a white dot.
            if (kp_.placed[d] == 1) {
                const QString name = QString::fromLatin1(model_.special_point_names[d].c_str());
                for (int i = 0; i < model_.special_count(); ++i) {
                    if (control(names::pin(i)).caption != name) continue;
                    const QPointF centre = control(names::pin(i)).point + QPointF(kMarkerSize / 4.0, kMarkerSize / 4.0);
                    photo_.line(int(round_even(centre.x())), int(round_even(centre.y())), s.x(), s.y(), colour::red);
                }
                photo_.fill_circle(s.x(), s.y(), 3, colour::model_line);
            } else {
                photo_.fill_circle(s.x(), s.y(), 3, colour::white);
            }
        }
    }
    photo_.set_persistent_drawing(was);
}


}  // namespace tavrin::workbench
