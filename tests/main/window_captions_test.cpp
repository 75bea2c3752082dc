// The main window's captions with the fonts this machine has: every caption the program
// shows must be whole where its control draws it, and every button must take the
// clicks on it.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <memory>
#include "main/window/control_table.h"
#include "main/window/fitted_caption.h"
#include "main/window/form_main.h"
#include "support/qt_test_app.h"

using namespace tavrin;

namespace {

std::unique_ptr<FormMain> make_window(SharedState& state, QSize screen) {
    tavrin::testing::qt_test_app();
    FormMainContext ctx(state);
    ctx.screen_pixels = screen;
    return std::make_unique<FormMain>(std::move(ctx));
}

QRect style_box(QAbstractButton* b, QStyle::SubElement element) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    return b->style()->subElementRect(element, &opt, b);
}

// Whether `text` is whole in `w`, drawn in the font the control draws its caption in.
::testing::AssertionResult whole(QWidget* w) {
    auto* fitted = dynamic_cast<FittedCaption*>(w);
    const QFont font = fitted ? fitted->caption_font() : w->font();
    const QFontMetrics fm(font);
    QString text;
    QRect box;
    bool wrap = false;
    if (auto* c = qobject_cast<QCheckBox*>(w)) {
        text = c->text();
        box = style_box(c, QStyle::SE_CheckBoxContents);
    } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
        text = r->text();
        box = style_box(r, QStyle::SE_RadioButtonContents);
    } else if (auto* p = qobject_cast<QPushButton*>(w)) {
        text = p->text();
        box = style_box(p, QStyle::SE_PushButtonContents);
        wrap = dynamic_cast<FittedButton*>(p) != nullptr;  // a plain push button draws one line
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        text = l->text();
        auto* fitted_label = dynamic_cast<FittedLabel*>(l);
        box = fitted_label ? fitted_label->caption_box() : l->contentsRect();
        // Buttons lie above labels: what a shown button covers is no place for a caption.
        for (QAbstractButton* b : l->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
            if (!b->isHidden() && b->geometry().intersects(box.translated(l->pos())))
                return ::testing::AssertionFailure() << b->objectName().toStdString() << " covers the caption";
        wrap = l->wordWrap() || box.height() >= 2 * QFontMetrics(l->font()).lineSpacing();
    }
    if (font.pointSizeF() < kSmallestCaptionPoints)
        return ::testing::AssertionFailure() << "drawn at " << font.pointSizeF() << " points";
    const QRect need = wrap ? fm.boundingRect(box, Qt::AlignCenter | Qt::TextWordWrap, text)
                            : QRect(0, 0, fm.horizontalAdvance(text), fm.height());
    if (need.width() > box.width() || (wrap && need.height() > box.height()))
        return ::testing::AssertionFailure() << "\"" << text.toStdString() << "\" needs " << need.width() << "x"
                                           << need.height() << " in " << box.width() << "x" << box.height() << " at "
                                           << font.pointSizeF() << " points in " << font.family().toStdString();
    return ::testing::AssertionSuccess();
}

// Captions the program sets at run time, beside the design captions of the table.
const std::vector<std::pair<const char*, const char*>> kRunTimeCaptions = {
    {"cmdStart", "Next image"},
    {"cmdSetupChoice", "stop checks"},
    {"cmdSetupChoice", "next extract"},
    {"cmdSkip", "don't match"},
    {"cmdSkip", "don't add"},
    {"cmdContinue", "confirm match of this animal to this animal ->"},
    {"cmdContinue", "add this unmatched photo to library"},
    {"cmdMoreLibPics", "no more pics"},
    {"cmdMoreLibPics", "more pics?"},
    {"cmdToggleSpots", "Show"},
    {"lblNumberSpots", "# spots = 100"},
    {"lblNumberSeeds", "# sets = 9"},
    {"lblExtract", "extract from IMG002_HD, 123 of 456"},
    {"lblPic2", "thinned stripes on wavelet decomp"},
    {"lblPic3", "binary image using 'liquid fill'"},
    {"lblWhichExtract", "Comparing standardised scores from all aspects/algorithms"},
    {"lblProgress", "rank 10, best score with animal Ab01 is 0.123"},
    {"lblProgress", "comparison not started: the batch size is not a whole number"},
    {"lblTitle", "Batch compare completed - run visual confirm"},
    {"lblTitle", "Batch compare not run - the batch size is not a whole number from 0 to 200"},
    {"lblTitle", "Batch compare not run - its lock file LegCodeM.lock could not be made"},
};

}  // namespace

TEST(WindowCaptions, EveryCaptionIsWholeOnSmallAndLargeScreens) {
    for (QSize screen : {QSize(1024, 768), QSize(2560, 1440)}) {
        SharedState state;
        auto w = make_window(state, screen);
        for (const ControlSpec& spec : main_window_controls()) {
            EXPECT_TRUE(whole(w->control(spec.name))) << spec.name.toStdString() << " on " << screen.width();
        }
        for (const auto& [name, caption] : kRunTimeCaptions) {
            w->set_caption(name, caption);
            EXPECT_TRUE(whole(w->control(name))) << name << " on " << screen.width();
        }
    }
}

TEST(WindowCaptions, CaptionsStayClearOfTheButtonsShownWithThem) {
    for (QSize screen : {QSize(1024, 768), QSize(2560, 1440)}) {
        SharedState state;
        auto w = make_window(state, screen);
        // A review item: the comparison label with "more lib pics" and the choice button.
        w->set_caption("lblWhichExtract", "Comparing standardised scores from all aspects/algorithms");
        w->show_controls({"lblWhichExtract", "cmdMoreLibPics", "cmdSetupChoice"});
        EXPECT_TRUE(whole(w->control("lblWhichExtract"))) << screen.width();
        // The stripe stage after seeds: the fill caption beside "Save extract".
        w->set_caption("lblPic3", "binary image using 'liquid fill'");
        w->show_controls({"picShapes", "lblPic3", "cmdSaveExtract"});
        EXPECT_TRUE(whole(w->control("lblPic3"))) << screen.width();
    }
}

TEST(WindowCaptions, NextImageTakesClicksUnderTheEmptyComparisonLabel) {
    SharedState state;
    auto w = make_window(state, QSize(1024, 768));
    w->show();
    // Visual confirmation after a decision: "Next image" is shown, the comparison
    // label stays with an empty caption over the same place.
    w->set_caption("cmdStart", "Next image");
    w->set_caption("lblWhichExtract", QString());
    w->show_controls({"cmdStart", "lblWhichExtract", "cmdMoreLibPics", "cmdSetupChoice"});
    for (const char* name : {"cmdStart", "cmdMoreLibPics"}) {
        QWidget* button = w->control(name);
        const QRect place = button->geometry();
        for (QPoint at : {place.center(), place.bottomLeft() + QPoint(3, -3), place.bottomRight() + QPoint(-3, -3)})
            EXPECT_EQ(w->childAt(at), button) << name << " at " << at.x() << "," << at.y();
    }
}
