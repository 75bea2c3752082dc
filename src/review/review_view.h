#pragma once
// What the review screen shows, as the review logic sees it: the main window's
// review controls addressed by their names (`picPendImage`, `picLibImage(0)` to
// `picLibImage(8)`, `vscAnimList`, `vscPendList`, `cmdMatch`, `cmdSetupChoice`,
// `cmdContinue`, `cmdSkip`, `cmdMoreLibPics`, `cmdMoveOn`, `cmdMoveBack`, `cmdStart`,
// `lblPendImage`, `lblLibImage`, `lblWhichExtract`, `lblProgress`, `ProgressBar1`,
// `chkStan`). The window implements it on its widgets; tests use a map-backed fake.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

namespace tavrin {

class ReviewView {
public:
    virtual ~ReviewView() = default;

    virtual void set_visible(const QString& name, bool visible) = 0;
    virtual bool is_visible(const QString& name) const = 0;
    virtual void set_enabled(const QString& name, bool enabled) = 0;
    virtual bool is_enabled(const QString& name) const = 0;
    virtual void set_caption(const QString& name, const QString& text) = 0;
    virtual QString caption(const QString& name) const = 0;
    virtual void set_text_colour(const QString& name, const QColor& colour) = 0;
    virtual bool is_checked(const QString& name) const = 0;

    // Scroll bars (Min 1). Setting the value or the maximum from here runs no
    // handler: the review logic runs its handlers itself.
    virtual void set_scroll_max(const QString& name, int max) = 0;
    virtual int scroll_max(const QString& name) const = 0;
    virtual void set_scroll_value(const QString& name, int value) = 0;
    virtual int scroll_value(const QString& name) const = 0;

    // The progress bar `ProgressBar1`, filled for a fraction 0..1.
    virtual void set_progress(double fraction) = 0;

    // Picture boxes: the inner size in pixels, the picture shown (a null image
    // clears the box), the place in the window and a single-line border.
    virtual QSize picture_size(const QString& name) const = 0;
    virtual void set_picture(const QString& name, const QImage& picture) = 0;
    virtual void set_place(const QString& name, const QRect& place) = 0;
    virtual void set_border(const QString& name, bool border) = 0;
    // Moves a control sideways (the two move buttons).
    virtual void set_left(const QString& name, int left) = 0;
};

// Name of library picture box i (0 the large picture, 1 to 8 the thumbnails).
inline QString lib_picture_name(int i) { return QStringLiteral("picLibImage(%1)").arg(i); }

}  // namespace tavrin
