#include "workbench_session.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include "colours.h"
#include "crop.h"
#include "extract_outcome.h"
#include "photo_file.h"
#include "prompts.h"
#include "raster.h"
#include "rounding.h"

namespace tavrin::workbench {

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

QString control_array_name(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

namespace {
QString label_row(int i) { return control_array_name("SPlabels.Label1", i); }
QString pin_name(int i) { return control_array_name("UserControl11", i); }
QString midline_name(int i) { return control_array_name("MidLine", i); }
QString top_name(int i) { return control_array_name("TopEdge", i); }
QString bottom_name(int i) { return control_array_name("BottomEdge", i); }

// The index of a control array's member from its name, or -1.
int array_index(const QString& control, const char* name) {
    const QString prefix = QLatin1String(name) + QLatin1Char('(');
    if (!control.startsWith(prefix) || !control.endsWith(QLatin1Char(')'))) return -1;
    bool ok = false;
    const int i = control.mid(prefix.size(), control.size() - prefix.size() - 1).toInt(&ok);
    return ok ? i : -1;
}

bool is_safe_part(const QString& s) { return is_safe_cell_name(s); }
}  // namespace

WorkbenchSession::WorkbenchSession(SharedState& state, UiPort& ui) : state_(state), ui_(ui) {
    random_ = [gen = std::mt19937(std::random_device{}())]() mutable {
        return std::uniform_real_distribution<double>(0.0, 1.0)(gen);
    };
    design_controls();
}

const ControlView& WorkbenchSession::control(const QString& name) const {
    const auto it = controls_.find(name);
    return it == controls_.end() ? none_ : it->second;
}
bool WorkbenchSession::checked(const QString& name) const { return control(name).checked; }
QString WorkbenchSession::caption(const QString& name) const { return control(name).caption; }

QString WorkbenchSession::drawing_path() const {
    return drawing_file_path(state_.folders.data_folder, record_.cell);
}

// The controls as the window's design has them; each showing recreates them.
void WorkbenchSession::design_controls() {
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
    for (int i = 0; i < kPins; ++i) {
        add(pin_name(i), false);
        c(pin_name(i)).fill = colour::pin;
        add(label_row(i), true, "Label1");
        c(label_row(i)).fill = colour::white;
    }
    for (int i = 0; i < kMidlineMarkers; ++i) add(midline_name(i), false);
    for (int i = 0; i < EdgeMarkers::kMax; ++i) add(top_name(i), false), add(bottom_name(i), false);
    c("SPlabels").point = kLabelListAt;
    label_list_at_ = kLabelListAt;
}

void WorkbenchSession::fail_load(const QString& message) {
    loaded_ = false;
    set_prompt(message + QStringLiteral(" Click 'Scrap' or close the window."));
    ui_.message(message, MsgButtons::Ok, MsgIcon::Exclamation);
}

bool WorkbenchSession::load(const ImageRecord& record, QSize box, RecordWriter writer) {
    design_controls();
    record_ = record;
    writer_ = std::move(writer);
    box_ = box;
    closed_ = false;
    loaded_ = false;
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
    ui_.pump_events();

    const Settings& s = state_.settings;
    if (!is_safe_part(record.photo)) {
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
    photograph_ = std::move(photo.image).convertToFormat(QImage::Format_RGB32);
    crop_box_ = render_whole(photograph_, box_);

    const QString draw_path = drawing_path();
    enable("CmdRetrieve", !draw_path.isEmpty() && QFileInfo::exists(draw_path));

    if (!is_safe_part(s.model_fname)) {
        fail_load(QStringLiteral("The body-model file name \"%1\" of this aspect cannot be used as a file name.")
                      .arg(s.model_fname));
        return false;
    }
    if (const QString err = load_body_model(model_, kp_, state_.folders.data_folder + s.model_fname); !err.isEmpty()) {
        fail_load(err);
        return false;
    }
    for (int i = 0; i < model_.special_count(); ++i) {
        c(pin_name(i)).caption = QString::fromLatin1(model_.special_point_names[i].c_str());
        c(pin_name(i)).fill = colour::pin;
        c(label_row(i)).caption = QString::fromLatin1(special_point_label(model_.special_point_names[i]).c_str());
        c(label_row(i)).fill = colour::white;
        show(label_row(i), false);
    }
    for (int w = 11; w <= 15; ++w) kp_.weight[w] = 1000;
    kp_.midline.count = 0;
    reset_model(model_, kp_, s.model_settings);

    show("PictureCell", false);
    show("PicBoxCrop");
    c("CmdInitFit").caption = QStringLiteral("Continue");
    show("OptionBot", false);
    show("OptionTop", false);
    means_ = ShadeMeans{};
    loaded_ = true;
    return true;
}

// ------------------------------------------------------------------ crop

void WorkbenchSession::crop_mouse_down(Button b, double x, double y) {
    if (!loaded_ || crop_clicks_ >= 2) return;
    if (b == Button::Right) {
        crop_corners_[0] = QPoint(0, 0);
        crop_corners_[1] = QPoint(box_.width(), box_.height());
        crop_clicks_ = 1;
    } else {
        crop_corners_[crop_clicks_] = QPoint(int(round_even(x)), int(round_even(y)));
        raster::fill_circle(crop_box_, int(round_even(x)), int(round_even(y)), 1, colour::red);
    }
    ++crop_clicks_;
    if (crop_clicks_ > 1) apply_crop();
    c("OptionTop").checked = c("OptionBot").checked = false;
}

void WorkbenchSession::show_crop_result(const QImage& picture) {
    photo_.reset(picture);
    erase_store_ = photo_.persistent().copy();
    mask_ = erase_store_.copy();
}

void WorkbenchSession::apply_crop() {
    const auto crop = compute_crop(crop_corners_[0], crop_corners_[1], box_, photograph_.size(), box_);
    if (!crop) {
        // Two corners on one row or one column mark nothing: start the crop again.
        crop_clicks_ = 0;
        crop_box_ = render_whole(photograph_, box_);
        ui_.message(QStringLiteral("The marked rectangle has no area. Click the upper-left and then the lower-right "
                                   "corner of the animal, or right-click for the whole image."),
                    MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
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
    if (!read.record) {
        ui_.message(read.error, MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    kp_ = read.record->known_points;
    crop_record_ = read.record->crop;
    // Counts beyond the record's room would read past it.
    for (KnownPoints::Polyline* p : {&kp_.midline, &kp_.top, &kp_.bottom})
        p->count = std::clamp<Long>(p->count, 0, KnownPoints::kMaxPoints);
    kp_.midline.count = std::min<Long>(kp_.midline.count, kMidlineMarkers);
    crop_magnification_ = saved_crop_magnification(crop_record_, photograph_.size());
    show_crop_result(render_crop(photograph_, crop_record_, box_));
    if (crop_clicks_ < 2) {
        show("PicBoxCrop", false);
        show("Picture1");
    }
    refresh();
    geo_.length = 0;
    place_pins();
    for (int i = 0; i < model_.special_count(); ++i) show(pin_name(i)), show(label_row(i), false);
    if (kp_.top.count > 2 && kp_.bottom.count > 2) {
        top_.count = std::min<int>(kp_.top.count, EdgeMarkers::kMax);
        bottom_.count = std::min<int>(kp_.bottom.count, EdgeMarkers::kMax);
        c("CmdInitFit").caption = QStringLiteral("Initial Fit");
        midline_phase_ = false;
    }
    auto restore = [&](EdgeMarkers& e, const KnownPoints::Polyline& p, QString (*name)(int), QRgb fill) {
        for (int i = 0; i < std::min<int>(e.count, KnownPoints::kMaxPoints); ++i) {
            e.marker[i] = QPointF(p.x[i], p.y[i]);
            put_marker(name(i), e.marker[i], fill);
            show(name(i), i >= 2);
            if (i < 2) e.working[i] = e.marker[i];
        }
    };
    restore(top_, kp_.top, top_name, colour::blue);
    restore(bottom_, kp_.bottom, bottom_name, colour::red);
    for (int i = 0; i < kp_.midline.count; ++i) {
        put_marker(midline_name(i), QPointF(kp_.midline.x[i], kp_.midline.y[i]), colour::magenta);
        show(midline_name(i));
    }
    run_sample_midline();
    const bool hl = state_.settings.do_highlight;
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

// ------------------------------------------------------------------ marks

void WorkbenchSession::put_marker(const QString& name, QPointF p, QRgb fill) {
    ControlView& v = c(name);
    v.point = p;
    v.fill = fill;
}

void WorkbenchSession::place_pins() {
    const int n = model_.special_count();
    if (!place_pins_from_midline(kp_, state_.settings.tailbase, n, geo_)) return;
    for (int m = 0; m < n; ++m) {
        pin_points_[m] = QPointF(kp_.special[m].x, kp_.special[m].y);
        c(pin_name(m)).point = pin_points_[m];
    }
}

void WorkbenchSession::picture_mouse_up(Button, double x, double y) {
    if (!loaded_ || photo_.empty()) return;
    const bool top = checked("OptionTop"), bot = checked("OptionBot");
    if ((top || bot) && !sampling_mode_) {
        EdgeMarkers& e = top ? top_ : bottom_;
        if (e.count >= EdgeMarkers::kMax) {
            ui_.message(QStringLiteral("All %1 markers of this edge are in use; move one instead of adding another.")
                            .arg(EdgeMarkers::kMax),
                        MsgButtons::Ok, MsgIcon::Information);
            return;
        }
        c("CmdInitFit").caption = QStringLiteral("Initial Fit");
        set_prompt(prompt::edge_added);
        const QString name = top ? top_name(e.count) : bottom_name(e.count);
        e.marker[e.count] = QPointF(x, y);
        put_marker(name, QPointF(x, y), top ? colour::blue : colour::red);
        show(name);
        ++e.count;
    } else if (midline_phase_) {
        const int n = kp_.midline.count;
        if (n >= kMidlineMarkers) {
            ui_.message(QStringLiteral("All %1 midline markers are in use; move one instead of adding another.")
                            .arg(kMidlineMarkers),
                        MsgButtons::Ok, MsgIcon::Information);
            return;
        }
        kp_.midline.x[n] = to_long(x);
        kp_.midline.y[n] = to_long(y);
        put_marker(midline_name(n), QPointF(x, y), colour::magenta);
        show(midline_name(n));
        if (n > 0) photo_.line(kp_.midline.x[n - 1], kp_.midline.y[n - 1], to_long(x), to_long(y), colour::magenta);
        kp_.midline.count = n + 1;
    } else if (sampling_mode_) {
        update_shade_means_and_swatches();
    }
}

void WorkbenchSession::draw_midline() {
    for (int i = 1; i < kp_.midline.count; ++i)
        photo_.line(kp_.midline.x[i - 1], kp_.midline.y[i - 1], kp_.midline.x[i], kp_.midline.y[i], colour::magenta);
}

void WorkbenchSession::drop_on_picture(const QString& control, double x, double y) {
    if (!loaded_) return;
    c(control).point = QPointF(x, y);
    if (const int i = array_index(control, "MidLine"); i >= 0 && i < kp_.midline.count) {
        kp_.midline.x[i] = to_long(x);
        kp_.midline.y[i] = to_long(y);
        if (!midline_phase_) {
            place_pins();
            place_nose_edge_anchors(kp_, geo_.length, top_, bottom_);
            for (int k = 0; k < 2; ++k) c(top_name(k)).point = top_.marker[k], c(bottom_name(k)).point = bottom_.marker[k];
        }
        refresh();
        draw_midline();
    } else if (control == QLatin1String("SPlabels")) {
        label_list_at_ = QPointF(x, y);
        for (int i = 0; i < model_.special_count(); ++i)
            if (kp_.placed[i] == 0)
                c(pin_name(i)).point = label_list_at_ + QPointF(-8 + kMarkerSize / 4.0, 24 * i + 8 + kMarkerSize / 4.0);
    } else if (const int p = array_index(control, "UserControl11"); p >= 0 && p < KnownPoints::kSpecialSlots) {
        kp_.special[p] = {to_long(x), to_long(y)};
        kp_.placed[p] = 1;
        pin_points_[std::min(p, kPins - 1)] = QPointF(x, y);
    } else if (const int t = array_index(control, "TopEdge"); t >= 0 && t < EdgeMarkers::kMax) {
        top_.marker[t] = QPointF(x, y);
    } else if (const int b = array_index(control, "BottomEdge"); b >= 0 && b < EdgeMarkers::kMax) {
        bottom_.marker[b] = QPointF(x, y);
    }
}

void WorkbenchSession::drop_on_labels(const QString& control) {
    // Only pins are parked beside their rows; markers and the list itself stay put.
    const int p = array_index(control, "UserControl11");
    if (p < 0 || p >= kPins) return;
    const QString title = c(control).caption;
    for (int i = 0; i < model_.special_count(); ++i) {
        if (QString::fromLatin1(model_.special_point_names[i].c_str()) != title) continue;
        c(control).point = label_list_at_ + QPointF(-8 + kMarkerSize / 4.0, 24 * i + 7 + kMarkerSize / 4.0);
        kp_.placed[i] = 0;
        kp_.special[i] = {0, 0};
    }
}

void WorkbenchSession::pin_mouse_down(int index) {
    const QString title = control(pin_name(index)).caption;
    for (int i = 0; i < model_.special_count(); ++i) {
        c(label_row(i)).fill = colour::white;
        if (title == QString::fromLatin1(model_.special_point_names[i].c_str())) {
            c(label_row(i)).fill = qRgb(255, 255, 0);
            show(label_row(i));
        }
    }
}

void WorkbenchSession::pin_mouse_up() {
    for (int i = 0; i < kPins; ++i) {
        c(label_row(i)).fill = colour::white;
        show(label_row(i), false);
    }
}

// ------------------------------------------------------------------ small handlers

void WorkbenchSession::label1_click() { show("Label1", false); }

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
    if (name.startsWith(QLatin1String("OptPaint("))) brush_cursor_ = name == QLatin1String("OptPaint(0)") && checked("ChkPaint");
}

void WorkbenchSession::option_bot_click() { show("CmdInitFit"); }

void WorkbenchSession::option_bot_dblclick() {
    for (int i = 2; i < bottom_.count; ++i) show(bottom_name(i), false);
    bottom_.count = std::min(bottom_.count, 2);
}

void WorkbenchSession::option_top_dblclick() {
    for (int i = 2; i < top_.count; ++i) show(top_name(i), false);
    top_.count = std::min(top_.count, 2);
}

void WorkbenchSession::toggle_controls_click() {
    const bool on = caption("CmdToggleControls") != QLatin1String("Hide Pins");
    c("CmdToggleControls").caption = on ? QStringLiteral("Hide Pins") : QStringLiteral("Show Pins");
    for (int i = 0; i < model_.special_count(); ++i) show(pin_name(i), on);
    for (int i = 0; i < std::min<int>(kp_.midline.count, kMidlineMarkers); ++i) show(midline_name(i), on);
    for (int i = 2; i < top_.count; ++i) show(top_name(i), on);
    for (int i = 2; i < bottom_.count; ++i) show(bottom_name(i), on);
}

void WorkbenchSession::toggle_model_click() {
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
        if (class_count_ == 2) set_prompt(prompt::extracted);
    } else {
        show("PicDiscrim");
        show("CmdUndo");
        c("CmdToggleMask").caption = QStringLiteral("Hide Mask");
        if (class_count_ == 2) set_prompt(prompt::mask_shown);
    }
}

void WorkbenchSession::set_checked(const QString& name, bool ticked) {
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
    if (!show_model_lines_ || photo_.empty()) return;
    const bool was = photo_.persistent_drawing();
    photo_.set_persistent_drawing(false);  // the outline is always temporary drawing
    for (const QLine& l : model_outline(model_)) photo_.line(l.x1(), l.y1(), l.x2(), l.y2(), colour::model_line);
    if (show_projections_) {
        const ModelState& st = *model_.state;
        for (int d = 0; d < model_.special_count(); ++d) {
            const QPoint s = body_point_on_screen(model_, state_.settings.model_settings, st.special_y[d], st.special_theta[d]);
            if (kp_.placed[d] == 1) {
                const QString name = QString::fromLatin1(model_.special_point_names[d].c_str());
                for (int i = 0; i < model_.special_count(); ++i) {
                    if (control(pin_name(i)).caption != name) continue;
                    const QPointF centre = control(pin_name(i)).point + QPointF(kMarkerSize / 4.0, kMarkerSize / 4.0);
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

// ------------------------------------------------------------------ fitting

void WorkbenchSession::edge_options_step() {
    show("OptionTop");
    show("OptionBot");
    set_prompt(prompt::edges);
}

void WorkbenchSession::init_fit_click() {
    if (!loaded_) return;
    first_fit_pending_ = true;
    const bool hl = state_.settings.do_highlight;
    if (kp_.midline.count == 0) {
        ui_.message(prompt::place_midline, MsgButtons::Ok);
        if (!hl) edge_options_step();
        return;
    }
    if (midline_phase_) {
        if (kp_.midline.count < 2) {
            ui_.message(QStringLiteral("please place midline: at least two points, from tail to nose"), MsgButtons::Ok);
            return;
        }
        geo_.length = 0;
        show("CmdInitFit", false);
        midline_phase_ = false;
        place_pins();
        for (int i = 0; i < model_.special_count(); ++i) show(pin_name(i)), show(label_row(i), false);
        if (caption("CmdToggleControls") == QLatin1String("Show Pins")) toggle_controls_click();
        show("CmdToggleControls");
        place_nose_edge_anchors(kp_, geo_.length, top_, bottom_);
        for (int k = 0; k < 2; ++k) {
            put_marker(top_name(k), top_.marker[k], colour::blue);
            put_marker(bottom_name(k), bottom_.marker[k], colour::red);
        }
        run_sample_midline();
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
    const Long result = refit(model_, kp_, state_.settings.model_settings, pending);
    refresh();
    if (!pending && result == 0) {
        show("cmdExtract");
        enable("cmdExtract");
        set_prompt(prompt::extract);
    }
    drop_edge_caps(kp_);
    first_fit_pending_ = false;
    show_projections_ = false;
    if (caption("CmdToggleModel") == QLatin1String("Show Model")) c("CmdToggleModel").caption = QStringLiteral("Hide Model");
    if (result != 0)
        ui_.message(QStringLiteral("The body model could not be fitted to these marks."), MsgButtons::Ok,
                    MsgIcon::Exclamation);
}

// ------------------------------------------------------------------ shades

int WorkbenchSession::selected_sample_class() const {
    for (int k = 1; k <= 3; ++k)
        if (control(control_array_name("OptSample", k)).checked) return k;
    return 0;
}

QRgb WorkbenchSession::paint_colour() const {
    const int k = selected_sample_class();
    if (k == kDarkPattern && samples_.dark_count > 0) return mean_colour(means_.dark);
    if (k == kLightPattern && samples_.light_count > 0) return mean_colour(means_.light);
    if (k == kEraseColour) return mean_colour(means_.erase);
    return colour::black;
}

void WorkbenchSession::update_shade_means_and_swatches() {
    update_shade_means(samples_, means_);
    if (samples_.dark_count > 0) c("PicSampled(1)").fill = mean_colour(means_.dark);
    if (samples_.light_count > 0) c("PicSampled(2)").fill = mean_colour(means_.light);
    c("PicSampled(3)").fill = colour::highlight;
    enable("CmdSampleFinish", samples_.dark_count > 0 && samples_.light_count > 0);
}

void WorkbenchSession::run_sample_midline() {
    midline_samples_ = sample_midline(kp_, geo_, midline_fractions(state_.settings.tailbase).f[0]);
}

void WorkbenchSession::run_draw_sampling_band() {
    band_ = layout_sampling_band(*model_.state, kp_, midline_samples_, control("VScroll1").value,
                                 control("VScroll2").value);
    draw_sampling_band(photo_, band_);
}

void WorkbenchSession::sample_click() {
    sampling_mode_ = true;
    midline_phase_ = false;
    c("OptionTop").checked = c("OptionBot").checked = false;
    show("OptionTop", false);
    show("OptionBot", false);
    show("cmdOK", false);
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
    if (checked("ChkPaint")) paint_click(false);
    if (sampling_mode_) {
        sampling_mode_ = false;
        refresh();
    }
    if (top_.count < 3 && bottom_.count < 3)
        set_prompt(prompt::edges);
    else if (class_count_ == 2)
        set_prompt(prompt::show_mask);
    show("CmdSample");
    if (class_count_ == 2) classify_shades();
}

void WorkbenchSession::restart_click() {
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
    if (checked("ChkPaint")) paint_click(true);
}

void WorkbenchSession::scroll_change(const QString& name, int value) {
    c(name).value = value;
    photo_.clear_drawing();
    run_draw_sampling_band();
}

void WorkbenchSession::classify_shades() {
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
    classify_band(photo_, mask_, band_, means_, scores);
    if (caption("CmdToggleMask") == QLatin1String("Hide Mask")) toggle_mask_click();
}

// ------------------------------------------------------------------ painting

void WorkbenchSession::paint_click(bool ticked) {
    c("ChkPaint").checked = ticked;
    if (ticked) {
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
        brush_cursor_ = false;
    }
}

void WorkbenchSession::save_undo_images() { undo_ = UndoSnapshot{photo_.persistent().copy(), mask_.copy()}; }

void WorkbenchSession::undo_click() {
    if (!undo_) return;  // nothing painted yet
    mask_ = undo_->mask.copy();
    photo_.set_persistent(undo_->photo);
}

void WorkbenchSession::picture_mouse_down(Button b, double x, double y) {
    if (!loaded_ || photo_.empty()) return;
    if (checked("ChkPaint")) {
        save_undo_images();
        picture_mouse_move(b, x, y);
    } else if (sampling_mode_) {
        if (const int k = selected_sample_class()) sample_shades_at(photo_, mask_, samples_, x, y, k, 1);
    }
}

void WorkbenchSession::picture_mouse_move(std::optional<Button> held, double x, double y) {
    if (!loaded_ || photo_.empty() || !held) return;
    if (checked("ChkPaint")) {
        const Brush brush = brush_for(checked("OptPaint(1)") ? 1 : 0);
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
        mask_line(mask_, photo_, mask_point_, photo_point_, p, mean_colour(means_.dark));
        mask_point_ = photo_point_ = p;
    }
    photo_.set_persistent_drawing(false);
}

// ------------------------------------------------------------------ extract, OK, scrap

QString WorkbenchSession::write_drawing(QString& error) {
    const QString path = drawing_path();
    if (path.isEmpty()) {
        error = QStringLiteral("The cell name \"%1\" cannot be used as a file name, so its drawing was not saved.")
                    .arg(record_.cell);
        return {};
    }
    error = write_drawing_file(path, DrawingRecord{kp_, crop_record_});
    return path;
}

bool WorkbenchSession::save_drawing(QString& error) {
    auto from_markers = [](const EdgeMarkers& e, KnownPoints::Polyline& p) {
        const int n = std::min(e.count, KnownPoints::kMaxPoints);
        for (int i = 0; i < n; ++i) p.x[i] = to_long(e.marker[i].x()), p.y[i] = to_long(e.marker[i].y());
        p.count = n;
    };
    from_markers(top_, kp_.top);
    from_markers(bottom_, kp_.bottom);
    write_drawing(error);
    return error.isEmpty();
}

void WorkbenchSession::extract_click() {
    if (!loaded_ || !control("cmdExtract").enabled || photo_.empty()) return;
    const ModelSettings& ms = state_.settings.model_settings;
    ExtractGrid g;
    g.rows = 2 * ms.core_rows;
    g.cols = 2 * ms.core_cols;
    g.oversampling = ms.oversampling;
    g.y0 = model_.extract_region.y0;
    g.y1 = model_.extract_region.y1;
    g.t0 = model_.extract_region.theta0;
    g.t1 = model_.extract_region.theta1;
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
    if (!save_drawing(error)) ui_.message(error, MsgButtons::Ok, MsgIcon::Exclamation);
    get_model_parms(model_.fitted.data());
    const double corners[8] = {g.y0, g.t0, g.y0, g.t1, g.y1, g.t0, g.y1, g.t1};
    std::vector<Long> positions(2 * std::size_t(kPositionsSide) * kPositionsSide, 0);
    get_sampling_positions(model_.state.get(), &ms, g.rows, g.cols, corners, positions.data());

    show_model_lines_ = false;
    if (caption("CmdToggleControls") == QLatin1String("Hide Pins") && control("CmdToggleControls").visible)
        toggle_controls_click();
    if (caption("CmdToggleModel") == QLatin1String("Hide Model") && control("CmdToggleModel").visible)
        toggle_model_click();
    if (caption("CmdToggleMask") == QLatin1String("Hide Mask")) toggle_mask_click();
    refresh();
    if (state_.settings.do_highlight && class_count_ == 3) {
        class_count_ = 2;
        classify_shades();
        show("CmdToggleMask");
    }
    ExtractSources src{photo_, mask_, positions, {}, state_.settings.do_highlight, sampling_mode_,
                       state_.settings.YellowBlack, *max_angle};
    src.normal = [&](double y, double th) {
        double ray[morphan::kViewRayCount] = {};
        find_ray(model_.state.get(), &ms, y, th, ray);
        return std::array<double, 3>{ray[8], ray[9], ray[10]};
    };
    const ExtractResult res = sample_extract(g, src, state_.extract);
    picture_cell_ = res.picture_cell;
    centre_view_angle_ = res.centre_view_angle;
    show("PictureCell");
    set_prompt(prompt::extracted);
    show("CmdUndo");
    show("cmdOK");
    show("chkTagged");
    show("CmdSample");
}

void WorkbenchSession::ok_click() {
    if (closed_) return;
    show_model_lines_ = true;
    QString error;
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
    if (writer_) {
        if (const QString err = writer_(fields); !err.isEmpty()) {
            ui_.message(err + QStringLiteral("\n\nThe extract was not accepted."), MsgButtons::Ok, MsgIcon::Exclamation);
            return;
        }
    }
    state_.extract.accepted = true;
    closed_ = true;
}

void WorkbenchSession::scrap_click() {
    show_model_lines_ = true;
    state_.extract.scrapped = true;
    closed_ = true;
}

}  // namespace tavrin::workbench
