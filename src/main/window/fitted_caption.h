#pragma once
// Controls that draw their caption in the largest font, no larger than their own, in
// which it fits: the window keeps its designed places, and a desktop's fonts are wider
// than the design's. Whoever sets the caption (the driver, the pattern window, the
// review), it is fitted when drawn. Buttons and labels with room for two lines wrap.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace tavrin {

// Below this a caption would not be read comfortably; a caption that does not fit even
// here is drawn at this size.
inline constexpr double kSmallestCaptionPoints = 7.0;

// The largest font, from `font` down to kSmallestCaptionPoints in quarter points, in
// which `text` fits `box` (word-wrapped when `wrap`).
QFont fitted_font(const QFont& font, const QString& text, const QRect& box, bool wrap);

// What a fitted control tells about its caption.
class FittedCaption {
public:
    virtual ~FittedCaption() = default;
    virtual QFont caption_font() const = 0;  // the font the caption is drawn in
};

class FittedLabel : public QLabel, public FittedCaption {
public:
    using QLabel::QLabel;
    QFont caption_font() const override;
    // Word wrap is on, or the label is tall enough for two lines.
    bool wraps() const;
    // The label's inside less what the buttons shown over it cover (buttons lie above
    // labels: lblWhichExtract runs under "more lib pics", lblPic3 under "Save extract"
    // on narrow screens).
    QRect caption_box() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // A sibling button shown, hidden or moved changes the caption's box.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch_sibling_buttons();
    bool watching_ = false;
};

class FittedButton : public QPushButton, public FittedCaption {
public:
    using QPushButton::QPushButton;
    QFont caption_font() const override;
    QRect caption_box() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class FittedCheckBox : public QCheckBox, public FittedCaption {
public:
    using QCheckBox::QCheckBox;
    QFont caption_font() const override;
    QRect caption_box() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class FittedRadioButton : public QRadioButton, public FittedCaption {
public:
    using QRadioButton::QRadioButton;
    QFont caption_font() const override;
    QRect caption_box() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tavrin
