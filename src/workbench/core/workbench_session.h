#pragma once
// The extraction window's logic, without widgets: every event of the window is a
// method here, and the window draws what this object holds (the control states, the
// photo with its drawing, the class mask, the extract picture). One session lives for
// the whole run, like the window: load() starts each picture and resets what the
// window's load resets; the shade samples, the model outline switch and the marks
// carry over.
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <vector>
#include "body_model.h"
#include "drawing_file.h"
#include "edge_ordering.h"
#include "extract_sampling.h"
#include "mask_painting.h"
#include "midline_pins.h"
#include "photo_canvas.h"
#include "shade_sampling.h"
#include "shared/database/project_rows.h"
#include "shared/shared_state.h"
#include "shared/ui_port.h"

namespace tavrin::workbench {

enum class Button { Left, Right, Middle };

// What the window shows of one control. Markers and pins stand for `point` (in
// marking-box pixels), a quarter of their size in from their top-left corner.
struct ControlView {
    bool visible = false;
    bool enabled = true;
    QString caption;  // caption, text or label text
    bool checked = false;
    int value = 0;
    QPointF point;
    QRgb fill = 0;
};

// Writes the OK fields into the current image record; returns an empty string or the
// operator's message.
using RecordWriter = std::function<QString(const ExtractFields&)>;

// Size of the photograph boxes for a screen of `screen` pixels (3 : 2).
QSize picture_box_size(QSize screen);

inline constexpr int kMarkerSize = 9;
inline constexpr int kMidlineMarkers = 75;
inline constexpr int kPins = 8;
inline constexpr QPointF kLabelListAt{872, 24};
// OK asks before accepting an extract with fewer unmasked cells than this share.
inline constexpr double kMinUnmaskedShare = 0.05;

QString control_array_name(const char* name, int index);

class WorkbenchSession {
public:
    WorkbenchSession(SharedState& state, UiPort& ui);

    // ---- the Load event: the picture's record, the photo boxes' size, the writer of
    // the record. False when the photograph or the body-model file cannot be read (the
    // operator is told; only Scrap is of use then).
    bool load(const ImageRecord& record, QSize box, RecordWriter writer);

    // ---- crop and drawing file
    void crop_mouse_down(Button b, double x, double y);
    void retrieve_click();

    // ---- marking box
    void picture_mouse_down(Button b, double x, double y);
    void picture_mouse_move(std::optional<Button> held, double x, double y);
    void picture_mouse_up(Button b, double x, double y);
    // A dragged control (by its name) dropped with its marker point at (x, y).
    void drop_on_picture(const QString& control, double x, double y);
    // A dragged control dropped on the label list.
    void drop_on_labels(const QString& control);
    void pin_mouse_down(int index);
    void pin_mouse_up();

    // ---- buttons and options
    void label1_click();
    void select_option(const QString& name);  // OptionTop, OptionBot, OptSample(k), OptPaint(k)
    void option_bot_click();
    void option_bot_dblclick();
    void option_top_dblclick();
    void toggle_controls_click();
    void toggle_model_click();
    void toggle_mask_click();
    void init_fit_click();
    void fit_click();
    void sample_click();
    void sample_finish_click();
    void restart_click();
    void scroll_change(const QString& name, int value);
    void paint_click(bool ticked);
    void set_checked(const QString& name, bool ticked);  // chkTagged, chkLockPitch
    void set_text(const QString& name, const QString& text);  // txtAngle
    void undo_click();
    void mask_mouse_down(Button b, double x, double y);
    void mask_mouse_move(std::optional<Button> held, double x, double y);
    void extract_click();
    void ok_click();
    void scrap_click();

    // ---- what the window draws
    const std::map<QString, ControlView>& controls() const { return controls_; }
    const ControlView& control(const QString& name) const;
    QImage photo_image() const { return photo_.composed(); }
    const QImage& crop_box_image() const { return crop_box_; }
    const QImage& class_mask() const { return mask_; }
    const QImage& picture_cell() const { return picture_cell_; }
    bool brush_cursor() const { return brush_cursor_; }
    bool closed() const { return closed_; }
    QSize box_size() const { return box_; }

    // ---- state, for the window and for tests
    const KnownPoints& known_points() const { return kp_; }
    const EdgeMarkers& top_edge() const { return top_; }
    const EdgeMarkers& bottom_edge() const { return bottom_; }
    const BodyModel& model() const { return model_; }
    const ShadeSamples& samples() const { return samples_; }
    const ShadeMeans& means() const { return means_; }
    const CropRecord& crop_record() const { return crop_record_; }
    Single crop_magnification() const { return crop_magnification_; }
    bool midline_phase() const { return midline_phase_; }
    bool sampling_mode() const { return sampling_mode_; }
    bool show_model_lines() const { return show_model_lines_; }
    bool first_fit_pending() const { return first_fit_pending_; }
    Long class_count() const { return class_count_; }
    double centre_view_angle() const { return centre_view_angle_; }
    bool facing_right() const { return midline_samples_.facing_right; }
    const PhotoCanvas& photo() const { return photo_; }
    const SamplingBand& band() const { return band_; }
    QString drawing_path() const;
    // Uniform numbers in [0, 1) for the start pitch; tests fix them.
    void set_random_source(std::function<double()> r) { random_ = std::move(r); }

private:
    ControlView& c(const QString& name) { return controls_[name]; }
    void show(const QString& name, bool on = true) { c(name).visible = on; }
    void enable(const QString& name, bool on = true) { c(name).enabled = on; }
    void set_prompt(const QString& text) { c("LabInstruct").caption = text; }
    bool checked(const QString& name) const;
    QString caption(const QString& name) const;
    void design_controls();
    void fail_load(const QString& message);

    void apply_crop();
    void show_crop_result(const QImage& picture);
    void place_pins();
    void put_marker(const QString& name, QPointF p, QRgb fill);
    void refresh();
    void paint_handler();
    void draw_midline();
    void edge_options_step();
    void update_shade_means_and_swatches();
    void run_sample_midline();
    void run_draw_sampling_band();
    void classify_shades();
    void save_undo_images();
    QRgb paint_colour() const;
    int selected_sample_class() const;
    bool save_drawing(QString& error);
    bool confirm_mostly_masked();
    QString write_drawing(QString& error);

    SharedState& state_;
    UiPort& ui_;
    RecordWriter writer_;
    ImageRecord record_;
    std::map<QString, ControlView> controls_;
    ControlView none_;

    QImage photograph_;  // PicBoxOriginal
    QImage crop_box_;    // PicBoxCrop
    QImage erase_store_; // PicEraseStore
    QImage mask_;        // PicDiscrim
    QImage picture_cell_;
    PhotoCanvas photo_;  // Picture1
    QSize box_;
    bool loaded_ = false;
    bool closed_ = false;
    bool brush_cursor_ = false;

    // marks and model
    KnownPoints kp_{};
    CropRecord crop_record_{};
    Single crop_magnification_ = 1;
    int crop_clicks_ = 0;
    std::array<QPoint, 2> crop_corners_{};
    MidlineGeometry geo_;
    EdgeMarkers top_, bottom_;
    BodyModel model_;
    std::array<QPointF, kPins> pin_points_{};
    QPointF label_list_at_ = kLabelListAt;

    // shades and extract
    ShadeSamples samples_;
    ShadeMeans means_;
    MidlineSamples midline_samples_;
    SamplingBand band_;
    std::optional<UndoSnapshot> undo_;
    QPoint mask_point_, photo_point_;
    double centre_view_angle_ = 0;
    int extract_cells_ = 0;   // cells of the last extract's grid
    int extract_masked_ = 0;  // of them masked

    // window flags
    bool midline_phase_ = true;
    bool sampling_mode_ = false;
    bool show_model_lines_ = false;
    bool show_projections_ = false;
    bool first_fit_pending_ = false;
    Long class_count_ = 3;

    std::function<double()> random_;
};

}  // namespace tavrin::workbench
