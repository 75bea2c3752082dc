/*
 * Connects the review buttons and scroll bars, looked up by name, to the controller's handlers,
 * and filters mouse presses and double-clicks on the picture boxes and captions.
 */
#include "review/review_window_events.h"
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QMouseEvent>

namespace tavrin {

namespace {

template <class Handler>
void on_click(WidgetReviewView& view, QObject* owner, const char* name, Handler handler) {
    // control() throws ReviewError when the name is missing. A control of another kind just stays
    // unconnected.
    auto* button = qobject_cast<QAbstractButton*>(view.control(QString::fromLatin1(name)));
    // With `this` as the context object, Qt drops the connection when this object is destroyed.
    if (button) QObject::connect(button, &QAbstractButton::clicked, owner, handler);
}

template <class Handler>
void on_scroll(WidgetReviewView& view, QObject* owner, const char* name, Handler handler) {
    // The view blocks the signal when it sets a value itself, so only the operator's
    // scrolling arrives here.
    auto* bar = qobject_cast<QAbstractSlider*>(view.control(QString::fromLatin1(name)));
    if (bar) QObject::connect(bar, &QAbstractSlider::valueChanged, owner, handler);
}

}  // namespace

ReviewWindowEvents::ReviewWindowEvents(WidgetReviewView& view, ReviewController& controller)
    : controller_(controller) {
    // The lambdas hold a reference to the controller; in ReviewSession, events_ is declared after
    // controller_, so it is destroyed first.
    ReviewController& c = controller_;
    on_click(view, this, "cmdMatch", [&c] { c.cmdMatch_click(); });
    on_click(view, this, "cmdSetupChoice", [&c] { c.cmdSetupChoice_click(); });
    on_click(view, this, "cmdContinue", [&c] { c.cmdContinue_click(); });
    on_click(view, this, "cmdSkip", [&c] { c.cmdSkip_click(); });
    on_click(view, this, "cmdMoreLibPics", [&c] { c.pictures().cmdMoreLibPics_click(); });
    on_click(view, this, "cmdMoveOn", [&c] { c.pictures().cmdMoveOn_click(); });
    on_click(view, this, "cmdMoveBack", [&c] { c.pictures().cmdMoveBack_click(); });
    on_scroll(view, this, "vscAnimList", [&c] { c.vscAnimList_change(); });
    on_scroll(view, this, "vscPendList", [&c] { c.pictures().vscPendList_change(); });

    view.control(QStringLiteral("picPendImage"))->installEventFilter(this);
    // Boxes 0 to 8: the large library picture and the eight thumbnails.
    for (int i = 0; i <= 8; ++i) view.control(lib_picture_name(i))->installEventFilter(this);
    view.control(QStringLiteral("lblPendImage"))->installEventFilter(this);
    view.control(QStringLiteral("lblLibImage"))->installEventFilter(this);
}

bool ReviewWindowEvents::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Every other event type returns false, so it reaches the widget unchanged.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QString name = watched->objectName();
    const bool right = mouse->button() == Qt::RightButton;
    ReviewPictures& pictures = controller_.pictures();

    if (name == QStringLiteral("lblPendImage") || name == QStringLiteral("lblLibImage")) {
        const bool pending = name == QStringLiteral("lblPendImage");
        if (pending) pictures.lblPendImage_click();
        else pictures.lblLibImage_click();
        if (type == QEvent::MouseButtonDblClick) {
            if (pending) pictures.lblPendImage_dblclick();
            else pictures.lblLibImage_dblclick();
        }
        // Returning true consumes the event, so the caption widget never receives it.
        return true;
    }
    // A double-click on a picture is not consumed here; only presses reach the picture handlers.
    if (type != QEvent::MouseButtonPress) return false;
    if (name == QStringLiteral("picPendImage")) {
        // Shift alone (no Ctrl or Alt) removes the crop.
        const Qt::KeyboardModifiers mods =
            mouse->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        // The other modifiers are masked off so that only Shift with no Ctrl or Alt counts.
        // Example: Shift+Ctrl gives a mask other than ShiftModifier, so nothing is removed.
        pictures.picPendImage_mouse_down(right, mods == Qt::ShiftModifier);
        return true;
    }
    // The box index comes from matching the name: 0 is the large picture and 1 to 8 are the
    // thumbnails.
    for (int i = 0; i <= 8; ++i) {
        if (name == lib_picture_name(i)) {
            pictures.picLibImage_mouse_down(i, right);
            return true;
        }
    }
    return false;
}

}  // namespace tavrin
