#pragma once
// The main window: start-up layout, the title fade, the folder boxes and "browse",
// and the controls that the mode driver, the mode options panel and the later
// subsystems show, hide and read by name.
#include <QHash>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include "main/folders/folder_derivation.h"
#include "main/panel/mode_options_panel.h"
#include "shared/main_controls.h"
#include "shared/shared_state.h"
#include "window_layout.h"

namespace tavrin {

struct FormMainContext {
    explicit FormMainContext(SharedState& shared) : state(shared) {}

    SharedState& state;
    // Takes the three folder boxes into shared state, opens the database and reloads
    // the aspect list.
    std::function<void()> open_database_and_aspects;
    // The Start button's handler (the mode driver).
    std::function<void()> start_click;
    // The three lines of the folders file, read at start-up; none when it is missing.
    std::function<std::optional<Folders>()> read_folders_file;
    // The data and new-pictures folders derived from a database path; none when the
    // path gives nothing to derive from.
    std::function<std::optional<DerivedFolders>(const QString& database_path)> derive_folders;
    // Asks the operator for a database file; empty when cancelled. Defaults to the
    // file dialog.
    std::function<QString(const QString& filter)> choose_database_file;
    // Screen size in pixels for the layout; defaults to the window's screen.
    std::optional<QSize> screen_pixels;
};

class FormMain : public QWidget, public MainControls {
    Q_OBJECT
public:
    explicit FormMain(FormMainContext context, QWidget* parent = nullptr);
    ~FormMain() override;

    // MainControls
    void set_visible(const QString& name, bool visible) override;
    bool is_visible(const QString& name) const override;
    void set_enabled(const QString& name, bool enabled) override;
    QString caption(const QString& name) const override;
    void set_caption(const QString& name, const QString& text) override;
    bool is_checked(const QString& name) const override;
    void set_checked(const QString& name, bool checked) override;
    void set_text_colour(const QString& name, Rgb colour) override;
    void set_font_size(const QString& name, double points) override;
    QStringList items(const QString& name) const override;
    void clear_items(const QString& name) override;
    void add_item(const QString& name, const QString& item) override;
    void select_item(const QString& name, int index) override;
    QString selected_item(const QString& name) const override;

    QWidget* control(const QString& name) const;
    template <class W>
    W* control_as(const QString& name) const {
        return qobject_cast<W*>(control(name));
    }

    // Timer1's tick and the click that skips the fade; public so tests can drive the
    // fade without waiting for the timer.
    void timer_tick();
    void skip_fade() { fade_level_ = 1; }
    double fade_level() const { return fade_level_; }
    bool fade_running() const { return timer_.isActive(); }
    Rgb title_colour() const { return title_colour_; }

    ModeOptionsPanel& panel() { return panel_; }
    const QString& file_dialog_filter() const { return file_dialog_filter_; }

    // The folder-box handlers.
    void cmdBrowse_click();
    void txtDatabase_lost_focus();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void create_controls();
    void style_controls();
    void connect_handlers();
    void load();
    void apply_layout(const Places& places);
    void set_folder_boxes_from_database(const QString& database_path);

    FormMainContext ctx_;
    QHash<QString, QWidget*> controls_;
    ModeOptionsPanel panel_;
    QTimer timer_;  // Timer1
    double fade_level_ = 0;
    Rgb title_colour_ = {0, 0, 255};
    QString file_dialog_filter_;
};

}  // namespace tavrin
