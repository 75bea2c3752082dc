#pragma once
// The main window's controls as the logic sees them: addressed by their names
// (the widgets' objectName), so that the mode driver, the mode options panel and the
// later subsystems can show, hide, caption and read them without a display. The real
// implementation is the main window; tests use a map-backed fake.
#include <QString>
#include <QStringList>
#include <initializer_list>

namespace tavrin {

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    bool operator==(const Rgb&) const = default;
};

class MainControls {
public:
    virtual ~MainControls() = default;

    virtual void set_visible(const QString& name, bool visible) = 0;
    // The control's own visibility flag (what was last set), not whether an ancestor
    // hides it.
    virtual bool is_visible(const QString& name) const = 0;
    virtual void set_enabled(const QString& name, bool enabled) = 0;

    // The caption of a button, label or check box, or the text of a text box.
    virtual QString caption(const QString& name) const = 0;
    virtual void set_caption(const QString& name, const QString& text) = 0;

    // Ticked check box or selected option button. Setting it runs no handler.
    virtual bool is_checked(const QString& name) const = 0;
    virtual void set_checked(const QString& name, bool checked) = 0;

    virtual void set_text_colour(const QString& name, Rgb colour) = 0;
    virtual void set_font_size(const QString& name, double points) = 0;

    // Drop-down lists. The list of a sorted control keeps its items in order.
    virtual QStringList items(const QString& name) const = 0;
    virtual void clear_items(const QString& name) = 0;
    virtual void add_item(const QString& name, const QString& item) = 0;
    virtual void select_item(const QString& name, int index) = 0;
    virtual QString selected_item(const QString& name) const = 0;

    void show_controls(std::initializer_list<const char*> names) {
        for (const char* n : names) set_visible(QString::fromLatin1(n), true);
    }
    void hide_controls(std::initializer_list<const char*> names) {
        for (const char* n : names) set_visible(QString::fromLatin1(n), false);
    }
};

}  // namespace tavrin
