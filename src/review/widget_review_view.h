#pragma once
// The review view on the main window's own widgets, found by their objectName:
// buttons and labels for captions, scroll bars for the candidate rank and the
// pending picture, ProgressBar1 with its fill ProgressBar2, and picture boxes (any
// QFrame) that show their picture on a layer of their own, under their buttons.
#include <QHash>
#include <QPointer>
#include <QWidget>
#include "review/review_view.h"

class QLabel;

namespace tavrin {

class WidgetReviewView : public ReviewView {
public:
    explicit WidgetReviewView(QWidget& window);

    void set_visible(const QString& name, bool visible) override;
    bool is_visible(const QString& name) const override;
    void set_enabled(const QString& name, bool enabled) override;
    bool is_enabled(const QString& name) const override;
    void set_caption(const QString& name, const QString& text) override;
    QString caption(const QString& name) const override;
    void set_text_colour(const QString& name, const QColor& colour) override;
    bool is_checked(const QString& name) const override;
    void set_scroll_max(const QString& name, int max) override;
    int scroll_max(const QString& name) const override;
    void set_scroll_value(const QString& name, int value) override;
    int scroll_value(const QString& name) const override;
    void set_progress(double fraction) override;
    QSize picture_size(const QString& name) const override;
    void set_picture(const QString& name, const QImage& picture) override;
    void set_place(const QString& name, const QRect& place) override;
    void set_border(const QString& name, bool border) override;
    void set_left(const QString& name, int left) override;

    // The control of that name; throws ReviewError when the window has none.
    QWidget* control(const QString& name) const;
    // The layer that shows a picture box's picture (made on first use).
    QLabel* picture_layer(const QString& name) const;

private:
    QWidget& window_;
    mutable QHash<QString, QPointer<QWidget>> found_;
};

}  // namespace tavrin
