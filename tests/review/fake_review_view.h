/*
 * Implements ReviewView with public hash tables keyed by control name, so that tests can run
 * review code without widgets. Each setter writes one table, and the matching getter reads it back
 * with a default for names that were never set. Tests can also preset checked names, scroll values
 * and picture sizes directly, then read the captions, colours, places and pictures that the code
 * under test set.
 */
#pragma once
// A review view kept in maps, for tests: every control starts visible, enabled, with
// an empty caption; picture boxes are 120 by 80 pixels unless a size is set.
#include <QHash>
#include <QSet>
#include "review/review_view.h"

namespace tavrin::testing {

class FakeReviewView : public ReviewView {
public:
    QHash<QString, bool> visible;
    QHash<QString, bool> enabled;
    QHash<QString, QString> captions;
    QHash<QString, QColor> colours;
    QSet<QString> checked;
    QHash<QString, int> scroll_maxima;
    QHash<QString, int> scroll_values;
    QHash<QString, QImage> pictures;
    QHash<QString, QSize> sizes;
    QHash<QString, QRect> places;
    QHash<QString, bool> borders;
    QHash<QString, int> lefts;
    // -1 means set_progress was never called.
    double progress = -1;

    void set_visible(const QString& n, bool v) override { visible[n] = v; }
    bool is_visible(const QString& n) const override { return visible.value(n, true); }
    void set_enabled(const QString& n, bool e) override { enabled[n] = e; }
    bool is_enabled(const QString& n) const override { return enabled.value(n, true); }
    void set_caption(const QString& n, const QString& t) override { captions[n] = t; }
    QString caption(const QString& n) const override { return captions.value(n); }
    void set_text_colour(const QString& n, const QColor& c) override { colours[n] = c; }
    // There is no setter for this; tests put names into checked directly.
    bool is_checked(const QString& n) const override { return checked.contains(n); }
    void set_scroll_max(const QString& n, int m) override { scroll_maxima[n] = m; }
    // An unset scroll maximum or scroll value reads as 1.
    int scroll_max(const QString& n) const override { return scroll_maxima.value(n, 1); }
    void set_scroll_value(const QString& n, int v) override { scroll_values[n] = v; }
    int scroll_value(const QString& n) const override { return scroll_values.value(n, 1); }
    void set_progress(double f) override { progress = f; }
    QSize picture_size(const QString& n) const override { return sizes.value(n, QSize(120, 80)); }
    void set_picture(const QString& n, const QImage& p) override { pictures[n] = p; }
    void set_place(const QString& n, const QRect& r) override { places[n] = r; }
    void set_border(const QString& n, bool b) override { borders[n] = b; }
    void set_left(const QString& n, int l) override { lefts[n] = l; }

    // True only when a non-null image has been set for that name.
    bool shows_picture(const QString& n) const { return !pictures.value(n).isNull(); }
};

}  // namespace tavrin::testing
