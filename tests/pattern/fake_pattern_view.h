/*
 * Stands in for the pattern window by keeping every call in public maps keyed by control or box
 * name, so tests can read back what was shown without a display. Setting a picture or refreshing a
 * box clears that box's circles, so only circles drawn after the latest picture or refresh remain.
 * picture_sets counts pictures set. Unknown names read back as hidden, with an empty caption.
 */
#pragma once
// A PatternView that records what the pattern window shows, for tests without a display.
#include <QHash>
#include <QString>
#include <map>
#include <vector>
#include "pattern/window_logic/pattern_view.h"

namespace tavrin::testing {

class FakePatternView : public PatternView {
public:
    // The last range and position passed to set_scroll for one name.
    struct Scroll {
        int min = 0, max = 0, value = 0;
    };

    QHash<QString, bool> visible;
    QHash<QString, QString> captions;
    std::map<QString, Picture> pictures;
    std::map<QString, std::vector<Circle>> circles;
    std::map<QString, Scroll> scrolls;
    int picture_sets = 0;

    void set_visible(const QString& name, bool v) override { visible[name] = v; }
    bool is_visible(const QString& name) const override { return visible.value(name, false); }
    void set_caption(const QString& name, const QString& text) override { captions[name] = text; }
    QString caption(const QString& name) const override { return captions.value(name); }
    void set_picture(const QString& box, const Picture& p) override {
        pictures[box] = p;
        circles[box].clear();
        ++picture_sets;
    }
    void refresh(const QString& box) override { circles[box].clear(); }
    void draw_circle(const QString& box, const Circle& c) override { circles[box].push_back(c); }
    void set_scroll(const QString& name, int min, int max, int value) override { scrolls[name] = {min, max, value}; }
};

}  // namespace tavrin::testing
