/*
 * Drives a ReviewSession through a hand-built window whose widgets carry the object names the
 * session finds them by, backed by a fixture database and a scripted UI port. One test walks a
 * whole review. The first pending item is shown, and the operator's clicks and scrolls reach the
 * session's controller. A match is then confirmed, and when the program ends the recorded id
 * merges are applied to the database.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include "review/apply_id_merges.h"
#include "review/review_session.h"
#include "review_test_files.h"
#include "support/fixture_db.h"
#include "support/qt_test_app.h"
#include "support/scripted_ui_port.h"

namespace tavrin {
namespace {

QApplication& app() {
    // Set before qt_test_app creates the application, so the tests run without a display; a
    // platform already chosen in the environment is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return testing::qt_test_app();
}

// The review controls of the main window, named as there.
struct ReviewWindow {
    // Members are built in declaration order, so this runs before window and a QApplication exists
    // before any widget is made.
    struct AppFirst {
        AppFirst() { app(); }
    } app_first;  // before any widget
    QWidget window;
    ReviewWindow() {
        auto frame = [&](const QString& n, QWidget* parent, QRect r) {
            auto* f = new QFrame(parent);
            f->setObjectName(n);
            f->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            f->setGeometry(r);
            return f;
        };
        // cmdContinue and cmdSkip are children of this frame, and ProgressBar2 sits inside
        // ProgressBar1; the frame's contents size is the size the pending pixmap must take.
        QFrame* pend = frame("picPendImage", &window, {24, 368, 481, 329});
        frame("picLibImage(0)", &window, {512, 368, 481, 329});
        for (int i = 1; i <= 8; ++i) frame(lib_picture_name(i), &window, {0, 0, 48, 32});
        QFrame* bar = frame("ProgressBar1", &window, {512, 352, 433, 17});
        frame("ProgressBar2", bar, {0, 0, 425, 17});
        for (const char* n : {"cmdStart", "cmdMatch", "cmdSetupChoice", "cmdMoreLibPics"}) {
            auto* b = new QPushButton(&window);
            b->setObjectName(n);
        }
        for (const char* n : {"cmdContinue", "cmdSkip"}) {
            auto* b = new QPushButton(pend);
            b->setObjectName(n);
        }
        for (const char* n : {"cmdMoveOn", "cmdMoveBack"}) {
            auto* b = new QToolButton(&window);
            b->setObjectName(n);
        }
        for (const char* n : {"lblPendImage", "lblLibImage", "lblWhichExtract", "lblProgress"}) {
            auto* l = new QLabel(&window);
            l->setObjectName(n);
        }
        for (const char* n : {"vscPendList", "vscAnimList"}) {
            auto* s = new QScrollBar(Qt::Vertical, &window);
            s->setObjectName(n);
            s->setRange(1, 1);
        }
        auto* stan = new QCheckBox(&window);
        stan->setObjectName("chkStan");
        window.resize(1100, 750);
        window.show();
    }
    template <class W>
    W* get(const QString& n) { return window.findChild<W*>(n); }
};

class ReviewWindowTest : public ::testing::Test {
protected:
    ReviewWindowTest() {
        state.folders.data_folder = fx.folder();
        state.folders.newpics_folder = fx.folder() + "newpic/";
        for (const char* p : {"P001", "P002", "P003"}) testing::write_photo(state.folders.newpics_folder, p);
        state.match_word = "unmatched";
        // Merges recorded during the review are applied only when the scripted UI reaches its end,
        // which the test's final check triggers.
        ui.set_end_hook([this] { session.apply_id_merges(); });
        queries.prepare_queries({false, false, true});
        fx.exec("DELETE FROM algy WHERE letter <> 's'");
        // One result with score 0.8, which the progress label prints as 0.8000 and the progress
        // bar fills from.
        fx.add_temp("IMG001", "IMG003", "IMG001_FL.s", "IMG003_FL", 0.8f);
    }
    testing::FixtureDb fx;
    ProjectQueries queries{fx.db()};
    SharedState state;
    testing::ScriptedUiPort ui;
    ReviewWindow w;
    // Declared last so that everything it refers to is already built.
    ReviewSession session{state, fx.db(), queries, ui, w.window};
};

TEST_F(ReviewWindowTest, TheWindowShowsTheItemAndForwardsTheOperatorsActions) {
    session.vcheck();
    EXPECT_EQ(w.get<QLabel>("lblProgress")->text(), "rank 1, best score with animal 7B is 0.8000");
    EXPECT_TRUE(w.get<QPushButton>("cmdStart")->isHidden());
    EXPECT_EQ(w.get<QScrollBar>("vscPendList")->maximum(), 4);
    EXPECT_EQ(w.get<QScrollBar>("vscPendList")->value(), 4);
    // The picture sits on its own layer under the buttons of the picture box.
    QLabel* layer = session.view().picture_layer("picPendImage");
    ASSERT_FALSE(layer->pixmap().isNull());
    EXPECT_EQ(layer->pixmap().size(), w.get<QFrame>("picPendImage")->contentsRect().size());
    EXPECT_EQ(w.get<QFrame>("picPendImage")->children().indexOf(layer), 0);
    // Worked fill: 0.8 × 0.98 + 0.01 = 0.794 of 431, about 342 pixels, allowed to be off by one
    // pixel.
    EXPECT_NEAR(w.get<QFrame>("ProgressBar2")->width(), (0.8 * 0.98 + 0.01) * 431, 1.0);

    // The operator scrolls to another pending picture; a right click turns it.
    w.get<QScrollBar>("vscPendList")->setValue(1);
    EXPECT_TRUE(w.get<QLabel>("lblPendImage")->text().startsWith(" showing: IMG002_HD"));
    QTest::mouseClick(w.get<QFrame>("picPendImage"), Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(session.controller().review().pending_images.row(1).side, "M");

    // A left click on the caption marks the pending label red, so the merge confirmed next keeps
    // the pending id Ab01.
    QTest::mouseClick(w.get<QLabel>("lblPendImage"), Qt::LeftButton);
    EXPECT_TRUE(session.controller().review().pending_label_red);

    w.get<QPushButton>("cmdMatch")->click();
    EXPECT_EQ(w.get<QPushButton>("cmdContinue")->text(), "confirm match of this animal to this animal ->");
    w.get<QPushButton>("cmdContinue")->click();
    ASSERT_EQ(state.merge_count, 1);
    EXPECT_EQ(state.id_merges[0].surviving_id, "Ab01");  // the pending caption was chosen

    w.get<QPushButton>("cmdSetupChoice")->click();
    EXPECT_EQ(w.get<QPushButton>("cmdContinue")->text(), "add this matched photo to library");
    // Skipping the added photo still records "R" as its automatch. It also ends the item, shows
    // cmdStart again and disables the animal list.
    w.get<QPushButton>("cmdSkip")->click();
    EXPECT_EQ(fx.automatch("IMG001_FL"), "R");
    EXPECT_FALSE(w.get<QPushButton>("cmdStart")->isHidden());
    EXPECT_FALSE(w.get<QScrollBar>("vscAnimList")->isEnabled());

    // With nothing left, the next check ends the program. The end hook then applies the merge,
    // after which two encounters carry Ab01.
    EXPECT_THROW(session.vcheck(), ProgramEnded);
    EXPECT_EQ(fx.scalar("SELECT count(*) FROM encounter WHERE ID = 'Ab01'").toInt(), 2);
}

}  // namespace
}  // namespace tavrin
