// The extraction window on the offscreen platform: a sample photo cropped, marked,
// fitted, extracted and accepted through the window's own controls; closing it
// otherwise ends the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QMouseEvent>
#include <memory>
#include "support/scripted_ui_port.h"
#include "workbench/core/prompts.h"
#include "workbench/window/form3d.h"
#include "workbench_fixture.h"

namespace tavrin::testing {
namespace {

using workbench::Form3D;
using workbench::WorkbenchSession;

// One QApplication serves every test in the program: an existing instance is reused, else one is
// made. argc and argv are static because QApplication must keep them valid for its lifetime.
QApplication& app() {
    static int argc = 1;
    static char name[] = "workbench_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!a) a = new QApplication(argc, argv);
    return *a;
}

// The window's Label1 joins cell, id and comments as "cell09AB, ID: B7, near the pond".
ImageRecord record() {
    ImageRecord r;
    r.cell = "cell09AB";
    r.id = "B7";
    r.photo = "photo1";
    r.comments = "near the pond";
    return r;
}

void click(QWidget* w, Qt::MouseButton b = Qt::LeftButton, QPoint at = {}) {
    ASSERT_NE(w, nullptr);
    // A point of (0, 0) counts as none and clicks the centre instead.
    QTest::mouseClick(w, b, {}, at.isNull() ? w->rect().center() : at);
}

// Drives the whole flow on a 1920 by 1080 screen and checks the outcome both in the project state
// and in the fields written.
TEST(Form3D, SamplePhotoMarkedFittedExtractedAndAccepted) {
    app();
    WorkbenchProject project;
    ScriptedUiPort ui;
    WorkbenchSession s(project.state, ui);
    // A fixed random source makes the fit the same on every run.
    s.set_random_source([] { return 0.5; });
    std::vector<ExtractFields> written;
    // The writer records each set of fields accepted; returning an empty QString reports success.
    ASSERT_TRUE(s.load(record(), QSize(960, 640), [&](const ExtractFields& f) {
        written.push_back(f);
        return QString();
    }));
    Form3D form(s, QSize(1920, 1080));
    form.show();
    EXPECT_EQ(form.windowTitle(), "Tavrin V1.10");
    // Control arrays are found by name with the index in brackets, as MidLine(74).
    for (const char* name : {"PicBoxCrop", "Picture1", "PicDiscrim", "PictureCell", "LabInstruct", "cmdScrap",
                             "CmdInitFit", "OptionTop", "OptionBot", "txtAngle", "chkLockPitch", "VScroll1",
                             "OptSample(3)", "MidLine(74)", "TopEdge(59)", "UserControl11(7)", "SPlabels"})
        EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name;
    auto* label1 = qobject_cast<QLabel*>(form.control("Label1"));
    EXPECT_EQ(label1->text(), "cell09AB, ID: B7, near the pond");
    EXPECT_TRUE(form.control("PicBoxCrop")->isVisible());
    EXPECT_FALSE(form.control("Picture1")->isVisible());

    // A right click on the crop box shows the photo box Picture1 and the midline prompt.
    click(form.control("PicBoxCrop"), Qt::RightButton, QPoint(5, 5));
    QWidget* picture = form.control("Picture1");
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(qobject_cast<QLabel*>(form.control("LabInstruct"))->text(), workbench::prompt::midline);
    for (int x : {110, 300, 500, 700, 850}) click(picture, Qt::LeftButton, QPoint(x, kAxisY));
    // The marker sits 2 pixels left of and above the click: x 110 gives 108.
    EXPECT_EQ(form.control("MidLine(0)")->pos(), QPoint(108, kAxisY - 2));
    EXPECT_TRUE(form.control("MidLine(4)")->isVisible());
    auto* init = qobject_cast<QPushButton*>(form.control("CmdInitFit"));
    // Before the edges are marked the button reads Continue; after them it becomes Initial Fit.
    EXPECT_EQ(init->text(), "Continue");
    click(init);
    EXPECT_TRUE(form.control("UserControl11(0)")->isVisible());

    click(form.control("OptionBot"));
    EXPECT_TRUE(qobject_cast<QRadioButton*>(form.control("OptionBot"))->isChecked());
    // Bottom edge points lie body_half_width(x) on one side of the axis, top points the same
    // distance on the other.
    for (int x : {250, 450, 650}) click(picture, Qt::LeftButton, QPoint(x, kAxisY - int(body_half_width(x))));
    click(form.control("OptionTop"));
    EXPECT_FALSE(qobject_cast<QRadioButton*>(form.control("OptionBot"))->isChecked());
    for (int x : {250, 450, 650}) click(picture, Qt::LeftButton, QPoint(x, kAxisY + int(body_half_width(x))));
    EXPECT_TRUE(form.control("TopEdge(4)")->isVisible());
    EXPECT_EQ(init->text(), "Initial Fit");

    click(init);
    EXPECT_TRUE(form.control("CmdFit")->isVisible());
    EXPECT_FALSE(form.control("cmdExtract")->isVisible());
    click(form.control("CmdFit"));
    ASSERT_TRUE(form.control("cmdExtract")->isEnabled());
    // The model outline is drawn in green over the photograph.
    const QImage shown = s.photo_image();
    int green = 0;
    // Counts pure green pixels down column 500 from row 200 to 439; two or more means the outline
    // crosses it.
    for (int y = 200; y < 440; ++y) green += shown.pixel(500, y) == qRgb(0, 255, 0);
    EXPECT_GE(green, 2);

    click(form.control("cmdExtract"));
    EXPECT_TRUE(form.control("PictureCell")->isVisible());
    EXPECT_TRUE(form.control("cmdOK")->isVisible());
    click(form.control("chkTagged"));
    click(form.control("cmdOK"));
    // OK closes the dialog with Accepted and hands the fields, including the tagged box, to the
    // writer once.
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(project.state.extract.accepted);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(written[0].tagged);
    EXPECT_EQ(written[0].facing, "R");
    // The streamed text is evaluated only when the check fails, that is when the list is not
    // empty.
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text.toStdString();
}

// Presses, moves and releases the left button on `w` (positions in its pixels).
void drag(QWidget* w, QPoint from, QPoint to) {
    ASSERT_NE(w, nullptr);
    // Events go straight to the widget with sendEvent; the press and move hold the left button and
    // the release holds none.
    auto send = [w](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// The window as the program shows it on a 1024 by 768 screen, with the synthetic
// animal's marks scaled to its photo box.
struct SmallScreenWindow {
    static constexpr QSize kScreen{1024, 768};
    WorkbenchProject project;
    ScriptedUiPort ui;
    WorkbenchSession s{project.state, ui};
    std::unique_ptr<Form3D> form;
    // Factor from the 960-pixel-wide marking coordinates to this screen's box width, applied by
    // at() with rounding.
    double f = 1;

    SmallScreenWindow() {
        app();
        s.set_random_source([] { return 0.5; });
        const QSize box = workbench::form3d_box_size(kScreen);
        f = box.width() / 960.0;
        EXPECT_TRUE(s.load(record(), box, [](const ExtractFields&) { return QString(); }));
        form = std::make_unique<Form3D>(s, kScreen);
        form->show();
    }
    QWidget* w(const char* name) const { return form->control(name); }
    QPoint at(double x, double y) const { return QPoint(int(std::lround(x * f)), int(std::lround(y * f))); }
    void mark_midline() {
        click(w("PicBoxCrop"), Qt::RightButton, QPoint(5, 5));
        for (int x : {110, 300, 500, 700, 850}) click(w("Picture1"), Qt::LeftButton, at(x, kAxisY));
    }
    void mark_edges_and_fit() {
        click(w("OptionBot"));
        for (int x : {250, 450, 650}) click(w("Picture1"), Qt::LeftButton, at(x, kAxisY - body_half_width(x)));
        click(w("OptionTop"));
        for (int x : {250, 450, 650}) click(w("Picture1"), Qt::LeftButton, at(x, kAxisY + body_half_width(x)));
        // This CmdInitFit is the Initial Fit press, so the midline must already have been
        // continued past.
        click(w("CmdInitFit"));
        click(w("CmdFit"));
    }
};

TEST(Form3D, EscapeLeavesTheWindowOpenAndTheProgramRunning) {
    app();
    WorkbenchProject project;
    ScriptedUiPort ui;
    WorkbenchSession s(project.state, ui);
    bool open_after_escape = false;
    // A zero-delay timer runs once the modal window's event loop is going, so the lambda finds it
    // as the active modal widget.
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) return;
        QTest::keyClick(w, Qt::Key_Escape);
        QApplication::processEvents();
        open_after_escape = w->isVisible();
        // Scrap then closes it so run_extraction_window returns.
        QTest::mouseClick(w->findChild<QWidget*>("cmdScrap"), Qt::LeftButton);
    });
    workbench::run_extraction_window(s, ui, record(), {}, QSize(1024, 768));
    EXPECT_TRUE(open_after_escape);
    // ends counts requests to end the program; Escape made none.
    EXPECT_EQ(ui.ends, 0);
    EXPECT_TRUE(project.state.extract.scrapped);
}

TEST(Form3D, EveryControlFitsA1024By768ScreenAndNothingCoversThePhoto) {
    SmallScreenWindow win;
    win.mark_midline();
    // Continue after the midline, before mark_edges_and_fit presses Initial Fit.
    click(win.w("CmdInitFit"));
    win.mark_edges_and_fit();
    click(win.w("cmdExtract"));
    ASSERT_TRUE(win.w("PictureCell")->isVisible());
    Form3D& form = *win.form;
    EXPECT_LE(form.width(), 1024);
    EXPECT_LE(form.height(), 768);
    const QRect photo = win.w("Picture1")->geometry();
    std::vector<QWidget*> shown;
    for (QWidget* c : form.findChildren<QWidget*>()) {
        // Only buttons and line edits placed directly on the form are checked: each must lie
        // inside it, off the photo and clear of every one checked before.
        if (!c->isVisible() || c->parentWidget() != &form) continue;
        if (!qobject_cast<QAbstractButton*>(c) && !qobject_cast<QLineEdit*>(c)) continue;
        EXPECT_TRUE(form.rect().contains(c->geometry())) << c->objectName().toStdString();
        EXPECT_FALSE(c->geometry().intersects(photo)) << c->objectName().toStdString();
        for (QWidget* other : shown)
            EXPECT_FALSE(c->geometry().intersects(other->geometry()))
                << c->objectName().toStdString() << " on " << other->objectName().toStdString();
        shown.push_back(c);
    }
    EXPECT_GE(shown.size(), 14u);  // Scrap, Undo and "lock pitch" among them
    for (const char* name : {"cmdScrap", "CmdUndo", "chkLockPitch", "OptionBot", "cmdOK"})
        EXPECT_TRUE(win.w(name)->isVisible()) << name;
    const QRect preview = win.w("PictureCell")->geometry();
    EXPECT_FALSE(preview.intersects(photo));
    EXPECT_TRUE(form.rect().contains(preview));
    EXPECT_TRUE(form.rect().contains(win.w("LabInstruct")->geometry()));

    // Where the preview used to lie over the photo, a click adds an edge point.
    const QPoint old_preview(photo.right() - 200, photo.top() + 200);
    QWidget* hit = form.childAt(old_preview);
    ASSERT_EQ(hit, win.w("Picture1"));
    const int before = win.s.top_edge().count;
    click(win.w("OptionTop"));
    // The form point is mapped into Picture1's own coordinates for the click.
    click(hit, Qt::LeftButton, hit->mapFrom(&form, old_preview));
    EXPECT_EQ(win.s.top_edge().count, before + 1);
}

TEST(Form3D, TheLabelListIsDraggedAndTakesItsUnplacedPinsAlong) {
    SmallScreenWindow win;
    QWidget* list = win.w("SPlabels");
    // The list's right edge starts at the photo box's width less 8.
    EXPECT_EQ(list->geometry().right(), win.w("Picture1")->width() - 8);  // inside the photo's top-right corner
    click(win.w("PicBoxCrop"), Qt::RightButton, QPoint(5, 5));
    click(win.w("Picture1"), Qt::LeftButton, win.at(110, kAxisY));
    // Pressed on the list and released over the photo: the list moves, and no midline
    // point is added.
    const QPoint start = list->pos();
    // Pressed at 20, 20 inside the list and released so that its top-left would be at (40, 300),
    // in the list's coordinates as they were at the press.
    drag(list, QPoint(20, 20), QPoint(20, 20) + QPoint(40, 300) - start);
    EXPECT_EQ(list->pos(), QPoint(40, 300));
    EXPECT_EQ(win.s.known_points().midline.count, 1);
    for (int x : {300, 500, 700, 850}) click(win.w("Picture1"), Qt::LeftButton, win.at(x, kAxisY));
    click(win.w("CmdInitFit"));  // Continue: the pins are placed
    ASSERT_EQ(win.s.known_points().placed[3], 1);

    // Pin 3 dropped on the list is parked beside its row, unplaced.
    QWidget* pin = win.w("UserControl11(3)");
    // Offset from the pin's corner to the list's centre, so the drag releases the pin over the
    // list.
    const QPoint onto = list->geometry().center() - pin->pos();
    drag(pin, QPoint(4, 4), QPoint(4, 4) + onto);
    EXPECT_EQ(win.s.known_points().placed[3], 0);
    // Rows are 24 pixels apart, so row 3 parks the pin 72 pixels down, 8 to the left of the list.
    EXPECT_EQ(pin->pos(), list->pos() + QPoint(-8, 24 * 3 + 7));

    drag(list, QPoint(20, 20), QPoint(20, 20) + QPoint(300, 60) - list->pos());
    EXPECT_EQ(list->pos(), QPoint(300, 60));
    // Moving the list to (300, 60) brings the parked pin to (292, 140).
    EXPECT_EQ(pin->pos(), QPoint(300 - 8, 60 + 24 * 3 + 8));
    // Neither drag added a midline point: the count is the five clicks.
    EXPECT_EQ(win.s.known_points().midline.count, 5);
}

TEST(Form3D, ClosingWithoutOkOrScrapEndsTheProgram) {
    app();
    WorkbenchProject project;
    ScriptedUiPort ui;
    WorkbenchSession s(project.state, ui);
    QTimer::singleShot(0, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    // Closing by other means ends the program: ProgramEnded is thrown and ends counts one, with
    // neither outcome set.
    EXPECT_THROW(workbench::run_extraction_window(s, ui, record(), {}, QSize(1024, 768)), ProgramEnded);
    EXPECT_EQ(ui.ends, 1);
    EXPECT_FALSE(project.state.extract.accepted || project.state.extract.scrapped);
}

TEST(Form3D, ScrapClosesTheWindowWithTheScrappedOutcome) {
    app();
    WorkbenchProject project;
    ScriptedUiPort ui;
    WorkbenchSession s(project.state, ui);
    QTimer::singleShot(0, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            QTest::mouseClick(w->findChild<QWidget*>("cmdScrap"), Qt::LeftButton);
    });
    workbench::run_extraction_window(s, ui, record(), {}, QSize(1024, 768));
    // Scrap records the scrapped outcome without ending the program.
    EXPECT_TRUE(project.state.extract.scrapped);
    EXPECT_EQ(ui.ends, 0);
}

}  // namespace
}  // namespace tavrin::testing

#include "support/fixture_db.h"
#include "workbench/window/extraction_entry.h"

namespace tavrin::testing {
namespace {

TEST(ExtractionEntry, OkFieldsReachTheImageRecordAndScrapLeavesIt) {
    app();
    FixtureDb fx;
    ProjectQueries queries(fx.db());
    ImageRecord rec = record();
    rec.cell_no = 3;  // IMG002_HD
    // The fields are tagged, off_square, scale, side, facing and pcb, in the order the SELECT
    // reads them back.
    const QString error = workbench::project_record_writer(queries, rec)({true, 12.5, 4.0, "M", "R", 1.5});
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    const auto row = fx.rows("SELECT tagged, off_square, scale, side, facing, pcb FROM cells WHERE cell_no = 3");
    // Tagged true is stored as 1.
    EXPECT_EQ(row[0], (QVariantList{1, 12.5, 4.0, "M", "R", 1.5}));
    // The writer also updates the ImageRecord it was given.
    EXPECT_EQ(rec.facing, "R");

    WorkbenchProject project;
    ScriptedUiPort ui;
    WorkbenchSession s(project.state, ui);
    const auto entry = workbench::extraction_window_entry(s, ui, queries, [&] { return &rec; },
                                                          [] { return QSize(1024, 768); }, [] { return nullptr; });
    QTimer::singleShot(0, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            QTest::mouseClick(w->findChild<QWidget*>("cmdScrap"), Qt::LeftButton);
    });
    // The entry opens the window for the record the getter returns; the timer scraps it.
    entry();
    EXPECT_TRUE(project.state.extract.scrapped);
}

}  // namespace
}  // namespace tavrin::testing
