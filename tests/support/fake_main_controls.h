/*
 * Stands in for the main window's controls in tests by keeping each control's state in a map keyed
 * by its name. Setters create the entry on first use, while const readers fall back to a shared
 * default state and add nothing.
 */
#pragma once
// MainControls for tests: remembers every control's state in a map. Starts with the
// main window's design defaults for what the driver and the panel read; option
// buttons (names beginning "opt") are mutually exclusive like the real ones.
#include <QHash>
#include <map>
#include "shared/main_controls.h"

namespace tavrin::testing {

class FakeMainControls : public MainControls {
public:
    // The state of one control. selected -1 means no item is chosen; enabled starts true, while
    // visible and checked start false.
    struct State {
        bool visible = false;
        bool enabled = true;
        QString caption;
        bool checked = false;
        Rgb colour{};
        double font_size = 0;
        QStringList items;
        int selected = -1;
    };

    FakeMainControls() {
        at("cmdStart").caption = "Start";
        at("txtNumPend").caption = "200";
        at("txtPm").caption = ".0005";
        at("cmdSetupChoice").caption = "stop checks";
        at("optBatchExtract").checked = true;
        for (const char* n : {"chkStan", "chkCrop", "chkComb"}) at(n).checked = true;
        at("lblTitle").visible = true;
    }

    std::map<QString, State> controls;

    // Creates a default State for a name not seen yet, so every setter adds the control it names.
    State& at(const QString& name) { return controls[name]; }

    void set_visible(const QString& name, bool visible) override { at(name).visible = visible; }
    bool is_visible(const QString& name) const override { return get(name).visible; }
    void set_enabled(const QString& name, bool enabled) override { at(name).enabled = enabled; }
    QString caption(const QString& name) const override { return get(name).caption; }
    void set_caption(const QString& name, const QString& text) override { at(name).caption = text; }
    bool is_checked(const QString& name) const override { return get(name).checked; }
    void set_checked(const QString& name, bool checked) override {
        // Checking an opt control first unchecks every opt control already in the map. Unchecking
        // one leaves the others as they are, and names without the prefix never affect each other.
        if (checked && name.startsWith("opt")) {
            for (auto& [n, s] : controls) {
                if (n.startsWith("opt")) s.checked = false;
            }
        }
        at(name).checked = checked;
    }
    void set_text_colour(const QString& name, Rgb colour) override { at(name).colour = colour; }
    void set_font_size(const QString& name, double points) override { at(name).font_size = points; }
    QStringList items(const QString& name) const override { return get(name).items; }
    // Emptying the list also drops the selection, so selected_item then returns an empty string.
    void clear_items(const QString& name) override {
        at(name).items.clear();
        at(name).selected = -1;
    }
    void add_item(const QString& name, const QString& item) override { at(name).items.push_back(item); }
    // The index is stored without a check; selected_item bounds-checks it, so index 2 with two
    // items gives an empty string.
    void select_item(const QString& name, int index) override { at(name).selected = index; }
    QString selected_item(const QString& name) const override {
        const State& s = get(name);
        return s.selected >= 0 && s.selected < s.items.size() ? s.items[s.selected] : QString();
    }

private:
    // Looks a name up without adding it. An unknown name reads as a default State: not visible,
    // enabled, unchecked, with no caption and no items.
    const State& get(const QString& name) const {
        static const State kEmpty;
        auto it = controls.find(name);
        return it == controls.end() ? kEmpty : it->second;
    }
};

}  // namespace tavrin::testing
