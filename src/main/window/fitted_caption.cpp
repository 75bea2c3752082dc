/*
 * Fits each control's caption into the space the control draws it in, by shrinking the font at
 * paint time rather than when the caption is set. fitted_font steps the point size down until fits
 * accepts the text or the floor is reached. Each control class supplies its own caption box and
 * whether it wraps. The three button kinds paint through paint_fitted. Labels also cut out sibling
 * buttons lying over them, and they watch those buttons so the box is redone when the buttons
 * change.
 */
#include "fitted_caption.h"

#include <QEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace tavrin {

namespace {

constexpr int kTextFlags = Qt::TextShowMnemonic;

// Unwrapped text is one line, so only its advance against the box width counts and height is
// ignored. Wrapped text is laid out inside the box and must fit both ways, so a single word wider
// than the box fails at every size.
bool fits(const QFont& font, const QString& text, const QRect& box, bool wrap) {
    const QFontMetrics fm(font);
    if (!wrap) return fm.horizontalAdvance(text) <= box.width();
    const QRect need = fm.boundingRect(box, Qt::AlignCenter | Qt::TextWordWrap | kTextFlags, text);
    return need.width() <= box.width() && need.height() <= box.height();
}

// Draws a button's own look without its caption, then the caption fitted to `box`.
void paint_fitted(QAbstractButton& b, QStyle::ControlElement element, QStyleOptionButton opt, const QRect& box,
                  int align, const QFont& font, QPalette::ColorRole role) {
    QStylePainter p(&b);
    const QString caption = opt.text;
    // opt is a copy, so clearing its text leaves the caller's option alone. drawControl then
    // paints the background, bevel or indicator but no caption, and the caption is drawn once, in
    // the fitted font.
    opt.text.clear();
    p.drawControl(element, opt);
    p.setFont(font);
    b.style()->drawItemText(&p, box, align | kTextFlags, b.palette(), b.isEnabled(), caption, role);
}

}  // namespace

QFont fitted_font(const QFont& font, const QString& text, const QRect& box, bool wrap) {
    QFont f = font;
    // Empty text or an empty box leaves nothing to fit, so the font comes back unchanged.
    if (text.isEmpty() || box.isEmpty()) return f;
    double points = f.pointSizeF();
    // Take an 8.25-point font whose caption first fits at 7.6 points: it tries 8.25, 8.0, 7.75 and
    // 7.5, and returns 7.5. The max clamps the last step to 7.0, where the loop stops whether or
    // not the text fits. A font already at or below 7.0 is never changed.
    while (points > kSmallestCaptionPoints && !fits(f, text, box, wrap)) {
        points = std::max(kSmallestCaptionPoints, points - 0.25);
        f.setPointSizeF(points);
    }
    return f;
}

bool FittedLabel::wraps() const {
    return wordWrap() || contentsRect().height() >= 2 * QFontMetrics(font()).lineSpacing();
}

QRect FittedLabel::caption_box() const {
    QRect box = contentsRect();
    const QWidget* parent = parentWidget();
    if (!parent) return box;
    const QRect mine = geometry();
    for (const QObject* child : parent->children()) {
        const auto* button = qobject_cast<const QAbstractButton*>(child);
        // Only shown sibling buttons that overlap this label count. children() also holds the
        // label itself, which the cast skips.
        if (!button || button->isHidden() || !button->geometry().intersects(mine)) continue;
        // With the design places, lblWhichExtract starts at x 24 and is 377 wide, and
        // cmdMoreLibPics starts at x 288. The button then spans 264 to 368 in the label's
        // coordinates, its centre 316 lies right of the box centre 188, and the box ends at 263.
        const QRect over = button->geometry().translated(-mine.topLeft());
        // A button over the label's left half moves its start, one over the right half its end.
        if (over.center().x() < box.center().x())
            box.setLeft(std::max(box.left(), over.right() + 1));
        else
            box.setRight(std::min(box.right(), over.left() - 1));
    }
    return box;
}

QFont FittedLabel::caption_font() const { return fitted_font(font(), text(), caption_box(), wraps()); }

void FittedLabel::watch_sibling_buttons() {
    // The filter is installed at most once. It runs from paintEvent, so the watched buttons are
    // the siblings that exist at the label's first paint.
    if (watching_ || !parentWidget()) return;
    watching_ = true;
    for (QObject* child : parentWidget()->children())
        if (qobject_cast<QAbstractButton*>(child)) child->installEventFilter(this);
}

bool FittedLabel::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize: update(); break;
    default: break;
    }
    // The event is only noted, never consumed, so the button still receives it.
    return QLabel::eventFilter(watched, event);
}

void FittedLabel::paintEvent(QPaintEvent* event) {
    watch_sibling_buttons();
    // Rich or empty text is left to QLabel's own painting, with no fitting.
    if (text().isEmpty() || textFormat() == Qt::RichText) {
        QLabel::paintEvent(event);
        return;
    }
    QFrame::paintEvent(event);  // the frame, when the label has one
    QPainter p(this);
    p.setFont(caption_font());
    const int wrap = wraps() ? Qt::TextWordWrap : 0;
    // A label shows "&" as it is; only buttons take it as a mnemonic.
    style()->drawItemText(&p, caption_box(), int(alignment()) | wrap, palette(), isEnabled(), text(),
                          foregroundRole());
}

QRect FittedButton::caption_box() const {
    QStyleOptionButton opt;
    initStyleOption(&opt);
    return style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
}

// Push buttons may always wrap, but fits also checks height, so a second line is used only when
// the box is tall enough for it.
QFont FittedButton::caption_font() const { return fitted_font(font(), text(), caption_box(), true); }

void FittedButton::paintEvent(QPaintEvent*) {
    QStyleOptionButton opt;
    initStyleOption(&opt);
    paint_fitted(*this, QStyle::CE_PushButton, opt, caption_box(), Qt::AlignCenter | Qt::TextWordWrap, caption_font(),
                 QPalette::ButtonText);
}

QRect FittedCheckBox::caption_box() const {
    QStyleOptionButton opt;
    initStyleOption(&opt);
    return style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, this);
}

QFont FittedCheckBox::caption_font() const { return fitted_font(font(), text(), caption_box(), false); }

void FittedCheckBox::paintEvent(QPaintEvent*) {
    QStyleOptionButton opt;
    initStyleOption(&opt);
    paint_fitted(*this, QStyle::CE_CheckBox, opt, caption_box(), Qt::AlignLeft | Qt::AlignVCenter, caption_font(),
                 QPalette::WindowText);
}

QRect FittedRadioButton::caption_box() const {
    QStyleOptionButton opt;
    initStyleOption(&opt);
    return style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, this);
}

QFont FittedRadioButton::caption_font() const { return fitted_font(font(), text(), caption_box(), false); }

void FittedRadioButton::paintEvent(QPaintEvent*) {
    QStyleOptionButton opt;
    initStyleOption(&opt);
    paint_fitted(*this, QStyle::CE_RadioButton, opt, caption_box(), Qt::AlignLeft | Qt::AlignVCenter, caption_font(),
                 QPalette::WindowText);
}

}  // namespace tavrin
