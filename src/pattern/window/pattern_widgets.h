#pragma once
// The pattern window on the main window's widgets: finds the controls by their names
// (objectName), draws pictures and circles in the picture boxes, and hands the
// operator's clicks and scroll-bar changes to the pattern window's handlers.
#include <QObject>
#include <QPointer>
#include <map>
#include "pattern/window_logic/pattern_view.h"
#include "picture_layer.h"

class QWidget;

namespace tavrin {

class PatternWindow;
class PictureLayer;

class PatternWidgets : public QObject, public PatternView {
    Q_OBJECT
public:
    // `window` holds the named controls (the main window).
    explicit PatternWidgets(QWidget* window);
    ~PatternWidgets() override;

    // Sends the controls' events to `logic`'s handlers from now on.
    void connect_handlers(PatternWindow& logic);

    // PatternView
    void set_visible(const QString& name, bool visible) override;
    bool is_visible(const QString& name) const override;
    void set_caption(const QString& name, const QString& text) override;
    QString caption(const QString& name) const override;
    void set_picture(const QString& box, const Picture& picture) override;
    void refresh(const QString& box) override;
    void draw_circle(const QString& box, const Circle& circle) override;
    void set_scroll(const QString& name, int min, int max, int value) override;

    // The drawing layer of a picture box (made on first use).
    PictureLayer& layer(const QString& box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* control(const QString& name) const;

    QPointer<QWidget> window_;
    std::map<QString, QPointer<PictureLayer>> layers_;
    PatternWindow* logic_ = nullptr;
};

// Mouse buttons and keyboard modifiers as the picture handlers take them.
int button_code(Qt::MouseButton button);
int shift_code(Qt::KeyboardModifiers modifiers);

}  // namespace tavrin
