/*
 * Implements the review view by finding widgets in the main window by objectName and caching them
 * in found_. Scroll bar setters block signals, so only the operator's changes reach the handlers.
 * Each picture box shows its picture on a child QLabel layer, made on first use and kept matched
 * to the box's contents rectangle by set_place and set_border.
 */
#include "review/widget_review_view.h"
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QSignalBlocker>
#include <cmath>
#include "review/review_error.h"
#include "shared/helpers/progress_width.h"

namespace tavrin {

namespace {

// For example, "picPendImage" gives the layer name "picPendImage#picture".
QString layer_name(const QString& box) { return box + QStringLiteral("#picture"); }

QAbstractSlider* slider(QWidget* w, const QString& name) {
    auto* s = qobject_cast<QAbstractSlider*>(w);
    // Throws when the named widget is not a slider, so the callers never touch a null pointer.
    if (!s) throw ReviewError(QStringLiteral("the control %1 is not a scroll bar").arg(name));
    return s;
}

}  // namespace

WidgetReviewView::WidgetReviewView(QWidget& window) : window_(window) {}

QWidget* WidgetReviewView::control(const QString& name) const {
    // The cached QPointer turns null if its widget is destroyed, and the lookup then runs again. A
    // failed lookup also leaves a null entry behind, then throws.
    QPointer<QWidget>& w = found_[name];
    if (!w) w = window_.findChild<QWidget*>(name);
    if (!w) throw ReviewError(QStringLiteral("the main window has no control named %1").arg(name));
    return w;
}

void WidgetReviewView::set_visible(const QString& name, bool visible) { control(name)->setVisible(visible); }

// isHidden reports the widget's own flag, so the answer holds even while the window itself is not
// shown.
bool WidgetReviewView::is_visible(const QString& name) const { return !control(name)->isHidden(); }

void WidgetReviewView::set_enabled(const QString& name, bool enabled) { control(name)->setEnabled(enabled); }

bool WidgetReviewView::is_enabled(const QString& name) const { return control(name)->isEnabled(); }

// Only labels, buttons and line edits take text. Any other widget is left unchanged, and caption()
// returns an empty string for it.
void WidgetReviewView::set_caption(const QString& name, const QString& text) {
    QWidget* w = control(name);
    if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(text);
    else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
}

QString WidgetReviewView::caption(const QString& name) const {
    QWidget* w = control(name);
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    return {};
}

void WidgetReviewView::set_text_colour(const QString& name, const QColor& colour) {
    QWidget* w = control(name);
    QPalette pal = w->palette();
    // Setting all three roles lets labels, buttons and line edits each show the colour.
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) pal.setColor(role, colour);
    w->setPalette(pal);
}

bool WidgetReviewView::is_checked(const QString& name) const {
    auto* b = qobject_cast<QAbstractButton*>(control(name));
    // A widget that is not a button reports false instead of throwing.
    return b && b->isChecked();
}

// Values set from here must not reach the operator's handlers: the review logic
// runs them itself.
void WidgetReviewView::set_scroll_max(const QString& name, int max) {
    QAbstractSlider* s = slider(control(name), name);
    const QSignalBlocker block(s);
    s->setMinimum(1);
    // The maximum never drops below 1; for example, a max of 0 gives the range 1 to 1.
    s->setMaximum(std::max(max, 1));
}

int WidgetReviewView::scroll_max(const QString& name) const { return slider(control(name), name)->maximum(); }

void WidgetReviewView::set_scroll_value(const QString& name, int value) {
    QAbstractSlider* s = slider(control(name), name);
    const QSignalBlocker block(s);
    // The blocker re-enables the signal when it leaves scope. Qt clamps the value into the
    // slider's range.
    s->setValue(value);
}

int WidgetReviewView::scroll_value(const QString& name) const { return slider(control(name), name)->value(); }

void WidgetReviewView::set_progress(double fraction) {
    QWidget* frame = control(QStringLiteral("ProgressBar1"));
    if (auto* bar = qobject_cast<QProgressBar*>(frame)) {
        // The fraction is clamped to 0..1; for example, 0.5 with a maximum of 100 sets 50.
        bar->setValue(int(std::lround(std::clamp(fraction, 0.0, 1.0) * bar->maximum())));
        return;
    }
    // A frame with its fill inside, as the main window has it.
    QWidget* fill = frame->findChild<QWidget*>(QStringLiteral("ProgressBar2"));
    // Without a ProgressBar2 fill inside, progress is not shown at all.
    if (!fill) return;
    // contentsRect leaves out the frame's border, so the fill stays inside it.
    const QRect inner = qobject_cast<QFrame*>(frame) ? qobject_cast<QFrame*>(frame)->contentsRect() : frame->rect();
    const int width = int(std::lround(progress_fill_width(fraction, inner.width())));
    fill->setGeometry(inner.left(), inner.top(), width, inner.height());
}

// The size excludes the border, so showing or hiding a border changes it.
QSize WidgetReviewView::picture_size(const QString& name) const { return control(name)->contentsRect().size(); }

QLabel* WidgetReviewView::picture_layer(const QString& name) const {
    QWidget* box = control(name);
    auto* layer = box->findChild<QLabel*>(layer_name(name), Qt::FindDirectChildrenOnly);
    // The layer is found again with a direct-children search, so it is created only once per box.
    if (!layer) {
        layer = new QLabel(box);
        layer->setObjectName(layer_name(name));
        layer->setAttribute(Qt::WA_TransparentForMouseEvents);  // clicks belong to the picture box
        layer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        layer->lower();  // under the buttons that sit on the picture
        layer->show();
    }
    // The geometry is reset on every call, so the layer follows the box's current contents
    // rectangle.
    layer->setGeometry(box->contentsRect());
    return layer;
}

void WidgetReviewView::set_picture(const QString& name, const QImage& picture) {
    QLabel* layer = picture_layer(name);
    if (picture.isNull()) layer->clear();
    else layer->setPixmap(QPixmap::fromImage(picture));
}

void WidgetReviewView::set_place(const QString& name, const QRect& place) {
    QWidget* w = control(name);
    w->setGeometry(place);
    // Only a layer that already exists is resized; none is created here.
    if (auto* layer = w->findChild<QLabel*>(layer_name(name), Qt::FindDirectChildrenOnly))
        layer->setGeometry(w->contentsRect());
}

void WidgetReviewView::set_border(const QString& name, bool border) {
    // Only a QFrame takes a border; any other widget is ignored without an error.
    if (auto* f = qobject_cast<QFrame*>(control(name))) {
        f->setFrameStyle(border ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
        f->setLineWidth(1);
        if (auto* layer = f->findChild<QLabel*>(layer_name(name), Qt::FindDirectChildrenOnly))
            layer->setGeometry(f->contentsRect());
    }
}

void WidgetReviewView::set_left(const QString& name, int left) {
    QWidget* w = control(name);
    // Keeps the control's height in the window and changes only its x position.
    w->move(left, w->y());
}

}  // namespace tavrin
