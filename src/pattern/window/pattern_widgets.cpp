/*
 * Connects the pattern window's logic to the main window's Qt widgets, looking up each control by
 * objectName on every call and throwing when one is missing. connect_handlers must run once the
 * logic exists. It creates the drawing layers of the two clickable picture boxes, installs this
 * object as their event filter, and wires the two scroll bars and three buttons to the logic's
 * handlers. Mouse presses on a box are turned into the layer's picture coordinates and button and
 * modifier codes before they reach picExtract_mouse_down or picProcess_mouse_down. Layers are kept
 * by box name and made on first use.
 */
#include "pattern_widgets.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWidget>
#include <functional>
#include <stdexcept>
#include "pattern/window_logic/pattern_window.h"
#include "picture_layer.h"

namespace tavrin {

namespace {
// The picture boxes whose mouse presses go to the logic; the destructor, connect_handlers and
// eventFilter all walk this list.
const char* const kClickableBoxes[] = {"picExtract", "picProcess"};
}

// Translates Qt's button into the codes the picture handlers compare against; any other button
// gives 0.
int button_code(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton: return kLeftButton;
    case Qt::RightButton: return kRightButton;
    case Qt::MiddleButton: return kMiddleButton;
    default: return 0;
    }
}

// Modifiers combine as bit flags, so Shift+Ctrl gives kShiftKey | kCtrlKey; with none held the
// code is 0.
int shift_code(Qt::KeyboardModifiers modifiers) {
    int code = 0;
    if (modifiers & Qt::ShiftModifier) code |= kShiftKey;
    if (modifiers & Qt::ControlModifier) code |= kCtrlKey;
    if (modifiers & Qt::AltModifier) code |= kAltKey;
    return code;
}

PatternWidgets::PatternWidgets(QWidget* window) : window_(window) {}

PatternWidgets::~PatternWidgets() {
    // The boxes outlive this filter: no event of theirs may reach it while it is
    // being destroyed (it would run on a half-destroyed object).
    if (!window_) return;
    // Boxes are looked up with findChild rather than control(), so a box that is gone is skipped
    // instead of throwing from the destructor; window_ being a QPointer makes the early return
    // cover a main window already destroyed.
    for (const char* box : kClickableBoxes)
        if (QWidget* w = window_->findChild<QWidget*>(QString::fromLatin1(box))) w->removeEventFilter(this);
}

QWidget* PatternWidgets::control(const QString& name) const {
    // window_ is a QPointer, so once the main window is destroyed every lookup fails and throws.
    QWidget* w = window_ ? window_->findChild<QWidget*>(name) : nullptr;
    if (!w) throw std::invalid_argument("the main window has no control named " + name.toStdString());
    return w;
}

void PatternWidgets::connect_handlers(PatternWindow& logic) {
    logic_ = &logic;
    for (const char* box : kClickableBoxes) {
        // Making the layer here also enters it in layers_, which eventFilter needs to recognise
        // the box; a box without a layer entry gets no clicks handed on.
        layer(box);  // the layer lets the clicks through to the box
        control(box)->installEventFilter(this);
    }
    // Change runs when the operator lets go of the thumb or clicks the bar, not on
    // every step of a drag: a new depth reruns the whole spot stage.
    auto* depth = qobject_cast<QScrollBar*>(control("hscAvgDepth"));
    auto* limit = qobject_cast<QScrollBar*>(control("hscLimitSpots"));
    if (!depth || !limit) throw std::invalid_argument("hscAvgDepth and hscLimitSpots must be scroll bars");
    depth->setTracking(false);
    limit->setTracking(false);
    // `this` is the context object, so these connections end when this object is destroyed; logic_
    // is read when the signal arrives.
    connect(depth, &QScrollBar::valueChanged, this, [this](int v) { logic_->hscAvgDepth_change(v); });
    connect(limit, &QScrollBar::valueChanged, this, [this](int v) { logic_->hscLimitSpots_change(v); });

    const std::pair<const char*, void (PatternWindow::*)()> buttons[] = {
        {"cmdToggleSpots", &PatternWindow::cmdToggleSpots_click},
        {"cmdSeed", &PatternWindow::cmdSeed_click},
        {"cmdSaveExtract", &PatternWindow::cmdSaveExtract_click},
    };
    for (const auto& [name, handler] : buttons) {
        auto* b = qobject_cast<QAbstractButton*>(control(name));
        if (!b) throw std::invalid_argument(std::string(name) + " must be a button");
        // The member-function pointer is copied into the lambda and called on the current logic_
        // with std::invoke.
        connect(b, &QAbstractButton::clicked, this, [this, h = handler] { std::invoke(h, *logic_); });
    }
}

bool PatternWidgets::eventFilter(QObject* watched, QEvent* event) {
    // Only mouse presses go on, and only after connect_handlers has set logic_; every other event
    // returns false and reaches the box unchanged.
    if (event->type() != QEvent::MouseButtonPress || !logic_) return false;
    auto* me = static_cast<QMouseEvent*>(event);
    for (const char* box : kClickableBoxes) {
        auto it = layers_.find(QString::fromLatin1(box));
        if (it == layers_.end() || !it->second || watched != it->second->parentWidget()) continue;
        // The press is shifted by the layer's origin into picture coordinates: a press at (30, 20)
        // in a frame whose contents start at (2, 2) reaches the handler as (28, 18).
        const QPointF at = me->position() - QPointF(it->second->origin());
        const int button = button_code(me->button());
        const int shift = shift_code(me->modifiers());
        if (QLatin1String(box) == QLatin1String("picExtract")) {
            logic_->picExtract_mouse_down(button, shift, at.x(), at.y());
        } else {
            logic_->picProcess_mouse_down(button, shift, at.x(), at.y());
        }
        // Returning true consumes the press, so the box itself does not see it.
        return true;
    }
    return false;
}

void PatternWidgets::set_visible(const QString& name, bool visible) { control(name)->setVisible(visible); }

// isHidden rather than isVisible, so a control set visible counts as visible even while its parent
// is hidden.
bool PatternWidgets::is_visible(const QString& name) const { return !control(name)->isHidden(); }

// Controls that are not a label, button or line edit are left unchanged, and caption() returns an
// empty string for them.
void PatternWidgets::set_caption(const QString& name, const QString& text) {
    QWidget* w = control(name);
    if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(text);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(text);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);
    }
}

QString PatternWidgets::caption(const QString& name) const {
    QWidget* w = control(name);
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    return {};
}

PictureLayer& PatternWidgets::layer(const QString& box) {
    // operator[] inserts a null QPointer for a new box; the pointer is also null again once Qt has
    // deleted the layer with its box, and then a new layer is made.
    QPointer<PictureLayer>& l = layers_[box];
    if (!l) l = new PictureLayer(control(box));  // owned by the box
    return *l;
}

void PatternWidgets::set_picture(const QString& box, const Picture& picture) { layer(box).set_picture(picture); }

void PatternWidgets::refresh(const QString& box) { layer(box).refresh(); }

void PatternWidgets::draw_circle(const QString& box, const Circle& circle) { layer(box).draw_circle(circle); }

void PatternWidgets::set_scroll(const QString& name, int min, int max, int value) {
    auto* bar = qobject_cast<QScrollBar*>(control(name));
    // A control that is not a scroll bar is silently left as it is.
    if (!bar) return;
    // valueChanged stays blocked until `quiet` leaves scope, so neither setRange's clamping nor
    // setValue reaches hscAvgDepth_change or hscLimitSpots_change.
    const QSignalBlocker quiet(bar);  // the logic runs Change itself where it must
    bar->setRange(min, max);
    bar->setValue(value);
}

}  // namespace tavrin
