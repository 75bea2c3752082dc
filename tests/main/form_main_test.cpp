/*
 * Tests FormMain, the main window. FormFixture builds it from a FormMainContext whose callbacks
 * count database opens and Start presses, supply the folders file, cut a database path into
 * folders and act as the file chooser. The tests cover control names and starting visibility,
 * layout at two screen sizes, the title fade driven by timer_tick, option clicks, the folder
 * boxes, lost-focus handling and a grab of the window after the fade.
 */
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSet>
#include <QFocusEvent>
#include <QTest>
#include "main/window/control_table.h"
#include "main/window/form_main.h"
#include "main/window/title_fade.h"
#include "support/qt_test_app.h"

using namespace tavrin;

namespace {

// These fourteen controls stay hidden during the fade and are shown when it ends.
const QStringList kFadeReveals = {"lblFoldersPath", "txtFoldersPath", "lblNewpics", "txtNewpics", "lblDatabase",
                                  "txtDatabase",    "cmdBrowse",      "optInField", "optBatchExtract",
                                  "optBatchCompare", "optVcheck",     "optTest",    "chkPreviousTest", "cmdStart"};

struct FormFixture : ::testing::Test {
    SharedState state;
    std::optional<Folders> folders_file;
    int opens = 0;
    int starts = 0;
    QString chosen_file;
    QString asked_filter;

    // Each call builds a new window on the same fixture state, so counters and shared values carry
    // across windows within one test.
    std::unique_ptr<FormMain> make(QSize screen = QSize(1024, 768)) {
        tavrin::testing::qt_test_app();
        FormMainContext ctx(state);
        ctx.open_database_and_aspects = [this] { ++opens; };
        ctx.start_click = [this] { ++starts; };
        ctx.read_folders_file = [this] { return folders_file; };
        // Here derive_folders cuts the path after its last slash and adds "newpic/", and the
        // expected box texts in the tests follow that rule.
        ctx.derive_folders = [](const QString& db) {
            const QString folder = db.left(db.lastIndexOf('/') + 1);
            return std::optional<DerivedFolders>(DerivedFolders{folder, folder + "newpic/"});
        };
        ctx.choose_database_file = [this](const QString& filter) {
            asked_filter = filter;
            return chosen_file;
        };
        ctx.screen_pixels = screen;
        return std::make_unique<FormMain>(std::move(ctx));
    }

    // Ticks by hand until the fade stops, with a limit of 1000 ticks.
    static void run_fade(FormMain& f) {
        for (int i = 0; i < 1000 && f.fade_running(); ++i) f.timer_tick();
    }
};

}  // namespace

TEST_F(FormFixture, EveryControlCarriesItsNameAndOnlyTitleAndDataStartVisible) {
    auto f = make();
    QSet<QString> seen;
    for (const ControlSpec& spec : main_window_controls()) {
        QWidget* w = f->findChild<QWidget*>(spec.name);
        ASSERT_NE(w, nullptr) << spec.name.toStdString();
        EXPECT_FALSE(seen.contains(spec.name));
        seen.insert(spec.name);
        // Only the title, Data1 and ProgressBar2 start visible.
        const bool shown = spec.name == "lblTitle" || spec.name == "Data1" || spec.name == "ProgressBar2";
        EXPECT_EQ(f->is_visible(spec.name), shown) << spec.name.toStdString();
    }
    EXPECT_EQ(f->windowTitle(), "Sorvanta V1.21");
    EXPECT_EQ(f->caption("cmdStart"), "Start");
    EXPECT_EQ(f->caption("cmdSetupChoice"), "stop checks");
    EXPECT_EQ(f->caption("txtNumPend"), "200");
    EXPECT_TRUE(f->is_checked("optBatchExtract"));
    EXPECT_TRUE(f->is_checked("chkStan") && f->is_checked("chkCrop") && f->is_checked("chkComb"));
    EXPECT_FALSE(f->is_checked("chkMultiCore") || f->is_checked("chkPreviousTest"));
    EXPECT_EQ(state.pending_flip, 1);
    EXPECT_EQ(state.merge_count, 0);
    // Building the window also sets up the shared state; its distance_map gives 100 at (256, 256).
    EXPECT_EQ(state.distance_map(256, 256), 100.0f);
    // An unknown control name throws instead of being ignored.
    EXPECT_THROW(f->set_visible("noSuchControl", true), std::invalid_argument);
}

TEST_F(FormFixture, LayoutIsAppliedToTheWidgetsAtTwoScreenSizes) {
    for (QSize screen : {QSize(1920, 1080), QSize(1280, 1024)}) {
        auto f = make(screen);
        // The expected places come from design_places laid out for the same screen in twips, 15
        // per pixel as screen_width shows. Each widget edge and size must lie within 0.5 of its
        // computed place.
        Places p = design_places();
        apply_load_layout(p, screen_twips(screen.width(), screen.height()));
        EXPECT_EQ(state.screen_width, screen.width() * 15);
        EXPECT_EQ(state.screen_height, screen.height() * 15);
        for (const char* n : {"picPendImage", "picLibImage(0)", "vscAnimList", "cmdMatch", "picProcess", "cmdSkip"}) {
            const QRect g = f->control(n)->geometry();
            EXPECT_NEAR(g.x(), p[n].left, 0.5) << n;
            EXPECT_NEAR(g.y(), p[n].top, 0.5) << n;
            EXPECT_NEAR(g.width(), p[n].width, 0.5) << n;
            EXPECT_NEAR(g.height(), p[n].height, 0.5) << n;
        }
    }
}

TEST_F(FormFixture, FadeRunsFromBlueToGreyThenShowsTheFourteenControls) {
    auto f = make();
    EXPECT_TRUE(f->fade_running());
    // Before any tick the title is kTitleBlue.
    EXPECT_EQ(f->title_colour(), kTitleBlue);
    f->timer_tick();
    EXPECT_EQ(f->title_colour(), (Rgb{0, 0, 255}));  // drawn at level 0
    f->timer_tick();
    EXPECT_EQ(f->title_colour(), (Rgb{10, 10, 252}));  // level 0.05: 9.6, 9.6, 251.85
    int ticks = 2;
    while (f->fade_running()) {
        for (const QString& n : kFadeReveals) ASSERT_FALSE(f->is_visible(n)) << n.toStdString();
        f->timer_tick();
        ++ticks;
    }
    // The fade takes more than 35 ticks, and the fourteen controls stay hidden until its last
    // tick.
    EXPECT_GT(ticks, 35);
    EXPECT_EQ(f->title_colour(), kWindowGrey);
    for (const QString& n : kFadeReveals) EXPECT_TRUE(f->is_visible(n)) << n.toStdString();
    // The batch panel controls stay hidden after the fade until an option shows them.
    for (const char* n : {"chkComb", "chkStan", "chkCrop", "txtNumPend", "chkMultiCore", "txtPm"}) {
        EXPECT_FALSE(f->is_visible(n)) << n;
    }
}

TEST_F(FormFixture, ClickOnTheWindowEndsTheFadeAtTheNextTick) {
    auto f = make();
    f->show();
    f->timer_tick();
    // A click on the window raises the fade level to 1 or more, but the fade stops only at the
    // next timer tick.
    QTest::mouseClick(f.get(), Qt::LeftButton, {}, QPoint(700, 20));
    EXPECT_GE(f->fade_level(), 1.0);
    EXPECT_TRUE(f->fade_running());
    // The real timer ends it within one interval.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f->fade_running(); }, 1000));
    for (const QString& n : kFadeReveals) EXPECT_TRUE(f->is_visible(n)) << n.toStdString();
    EXPECT_EQ(f->title_colour(), kWindowGrey);
}

TEST_F(FormFixture, OptionClicksShowAndHideThePanel) {
    auto f = make();
    f->show();
    run_fade(*f);
    auto click = [&](const char* n) {
        QWidget* w = f->control(n);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, w->height() / 2));
    };
    // Batch compare shows batch size, multi-core and standardise. Visual check shows crop and
    // combine and hides standardise and batch size.
    click("optBatchCompare");
    EXPECT_TRUE(f->is_checked("optBatchCompare"));
    EXPECT_TRUE(f->is_visible("txtNumPend") && f->is_visible("chkMultiCore") && f->is_visible("chkStan"));
    click("optVcheck");
    EXPECT_TRUE(f->is_visible("chkCrop") && f->is_visible("chkComb"));
    EXPECT_FALSE(f->is_visible("chkStan") || f->is_visible("txtNumPend"));
    // Unticking chkComb changes the cmdSetupChoice caption; ticking it again restores the caption
    // and shows chkStan.
    click("chkComb");  // untick
    EXPECT_EQ(f->caption("cmdSetupChoice"), "next extract");
    click("chkComb");  // tick again
    EXPECT_EQ(f->caption("cmdSetupChoice"), "stop checks");
    EXPECT_TRUE(f->is_visible("chkStan"));

    // Typing into the batch size bounds it.
    click("optBatchCompare");
    auto* num = f->control_as<QLineEdit>("txtNumPend");
    num->clear();
    // Typing 350 into the cleared box leaves 200, the upper bound.
    QTest::keyClicks(num, "350");
    EXPECT_EQ(num->text(), "200");
    // A batch size of 0 hides the multi-core box.
    num->setText("0");
    EXPECT_FALSE(f->is_visible("chkMultiCore"));

    click("cmdStart");
    EXPECT_EQ(starts, 1);
}

TEST_F(FormFixture, FoldersFileFillsTheBoxes) {
    folders_file = Folders{.data_folder = "/data/a, b/", .newpics_folder = "/data/a, b/newpic/",
                           .database_path = "/data/a, b/project.db"};
    auto f = make();
    EXPECT_EQ(f->caption("txtFoldersPath"), "/data/a, b/");
    EXPECT_EQ(f->caption("txtDatabase"), "/data/a, b/project.db");
    EXPECT_EQ(f->caption("txtNewpics"), "/data/a, b/newpic/");
    EXPECT_EQ(state.folders.database_path, "/data/a, b/project.db");
    // When a folders file was read, the file dialog filter stays empty.
    EXPECT_TRUE(f->file_dialog_filter().isEmpty());
}

TEST_F(FormFixture, BrowseFillsTheFolderBoxesFromTheChosenDatabase) {
    auto f = make();
    EXPECT_EQ(f->file_dialog_filter(), "Project database (*.db)");
    chosen_file.clear();
    // An empty chosen file counts as a cancel.
    f->cmdBrowse_click();  // cancelled: nothing changes
    EXPECT_TRUE(f->caption("txtDatabase").isEmpty());
    EXPECT_FALSE(f->is_visible("cmdStart"));

    chosen_file = "/home/op/survey/project.db";
    f->cmdBrowse_click();
    EXPECT_EQ(asked_filter, "Project database (*.db)");
    EXPECT_EQ(f->caption("txtDatabase"), "/home/op/survey/project.db");
    EXPECT_EQ(f->caption("txtFoldersPath"), "/home/op/survey/");
    EXPECT_EQ(f->caption("txtNewpics"), "/home/op/survey/newpic/");
    for (const char* n : {"lblFoldersPath", "txtFoldersPath", "lblNewpics", "txtNewpics", "cmdStart"}) {
        EXPECT_TRUE(f->is_visible(n)) << n;
    }
    // Browsing leaves the working directory at the application's folder.
    EXPECT_EQ(QDir::currentPath(), QCoreApplication::applicationDirPath());
    EXPECT_TRUE(state.folders.database_path.isEmpty());  // shared values wait for the next Start press
}

TEST_F(FormFixture, LostFocusRules) {
    auto f = make();
    auto lose_focus = [&](const char* n) {
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(f->control(n), &out);
    };
    f->set_caption("txtFoldersPath", "typed by hand/");
    f->set_caption("txtDatabase", "/x/y/other.db");
    // Losing focus on the database box derives both folder boxes from it, replacing the hand-typed
    // text, and shows Start without opening the database.
    lose_focus("txtDatabase");
    EXPECT_EQ(f->caption("txtFoldersPath"), "/x/y/");
    EXPECT_EQ(f->caption("txtNewpics"), "/x/y/newpic/");
    EXPECT_TRUE(f->is_visible("cmdStart"));
    EXPECT_EQ(opens, 0);
    f->set_caption("txtDatabase", "");
    lose_focus("txtDatabase");  // an empty box derives nothing
    EXPECT_EQ(f->caption("txtFoldersPath"), "/x/y/");
    // Losing focus on either folder box opens the database and aspects, once for each box.
    lose_focus("txtFoldersPath");
    lose_focus("txtNewpics");
    EXPECT_EQ(opens, 2);
    // A click on the review's extract caption hides the batch size.
    f->set_visible("txtNumPend", true);
    QTest::mouseClick(f->control("lblWhichExtract"), Qt::LeftButton);
    EXPECT_FALSE(f->is_visible("txtNumPend"));
}

TEST_F(FormFixture, GrabAfterFadeIsNotBlank) {
    folders_file = Folders{.data_folder = "/srv/sample/", .newpics_folder = "/srv/sample/newpic/",
                           .database_path = "/srv/sample/project.db"};
    auto f = make();
    f->resize(1024, 768);
    f->show();
    run_fade(*f);
    QCoreApplication::processEvents();
    const QImage img = f->grab().toImage();
    const QString path = QDir::current().absoluteFilePath("form_main_after_fade.png");
    ASSERT_TRUE(img.save(path));
    // Not one flat colour: the grey background plus blue captions and white boxes.
    QSet<QRgb> colours;
    // Every second pixel in each direction is sampled, which is enough to catch a blank grab.
    for (int y = 0; y < img.height(); y += 2) {
        for (int x = 0; x < img.width(); x += 2) colours.insert(img.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 10);
    EXPECT_EQ(QColor(img.pixel(900, 700)), QColor(192, 192, 192));
}
