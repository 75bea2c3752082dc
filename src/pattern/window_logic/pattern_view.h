#pragma once
// The main-window controls that the pattern window works on, as the logic sees them:
// addressed by their names (the widgets' objectName). The real one sits on the main
// window's widgets; tests use a recording fake.
#include <QString>
#include <initializer_list>
#include "picture.h"

namespace tavrin {

class PatternView {
public:
    virtual ~PatternView() = default;

    virtual void set_visible(const QString& name, bool visible) = 0;
    virtual bool is_visible(const QString& name) const = 0;
    // Caption of a label or button, text of a text box.
    virtual void set_caption(const QString& name, const QString& text) = 0;
    virtual QString caption(const QString& name) const = 0;

    // Picture boxes. set_picture replaces the persistent image and drops whatever was
    // drawn over it; refresh drops the drawing and keeps the image; draw_circle draws
    // over the image until the next refresh.
    virtual void set_picture(const QString& box, const Picture& picture) = 0;
    virtual void refresh(const QString& box) = 0;
    virtual void draw_circle(const QString& box, const Circle& circle) = 0;

    // Shows a scroll bar's range and value. Never runs a handler: the logic runs the
    // Change handler itself where setting the value from code must run it.
    virtual void set_scroll(const QString& name, int min, int max, int value) = 0;

    void show(std::initializer_list<const char*> names) {
        for (const char* n : names) set_visible(QString::fromLatin1(n), true);
    }
    void hide(std::initializer_list<const char*> names) {
        for (const char* n : names) set_visible(QString::fromLatin1(n), false);
    }
};

}  // namespace tavrin
