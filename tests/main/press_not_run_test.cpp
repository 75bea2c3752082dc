// A batch compare press that compared nothing, on the real window, driver and
// comparison drivers: the title says so and why, and Start is offered again; and no
// control shows its own name.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <map>
#include "main/window/control_table.h"
#include "main/window/rank_chart_widget.h"
#include "program_rig.h"
#include "shared/work_folder.h"

using namespace tavrin;
using tavrin::testing::ProgramRig;

namespace {

// The window as the operator brings it to a batch compare: the fade over, the option
// clicked.
void ready_for_batch_compare(ProgramRig& r) {
    FormMain& w = r.program->window();
    for (int i = 0; i < 1000 && w.fade_running(); ++i) w.timer_tick();
    QTest::mouseClick(w.control_as<QAbstractButton>("optBatchCompare"), Qt::LeftButton);
    ASSERT_TRUE(w.is_checked("optBatchCompare"));
    ASSERT_TRUE(w.is_visible("txtNumPend"));
}

std::map<QString, bool> shown_controls(const FormMain& w) {
    std::map<QString, bool> out;
    for (const ControlSpec& spec : main_window_controls()) out[spec.name] = w.is_visible(spec.name);
    return out;
}

double bar_fill(FormMain& w) {
    return double(w.control("ProgressBar2")->width()) / w.control_as<QFrame>("ProgressBar1")->contentsRect().width();
}

// Every caption and text of the window that is its control's own name.
std::string captions_that_are_names(const FormMain& w) {
    QStringList out;
    for (QWidget* c : w.findChildren<QWidget*>()) {
        QString text;
        if (auto* l = qobject_cast<QLabel*>(c)) text = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(c)) text = b->text();
        else if (auto* e = qobject_cast<QLineEdit*>(c)) text = e->text();
        if (!c->objectName().isEmpty() && text == c->objectName()) out << c->objectName();
    }
    return out.join(", ").toStdString();
}

}  // namespace

// A press stopped before it compared (its lock file cannot be made, its batch size is
// no number): the operator is told once, the title says that batch compare did not run
// and why, the window stands as before the press with Start offered, and nothing has
// moved on to review. Once the cause is mended, Start runs the comparison.
TEST(PressNotRun, ThePressThatComparedNothingSaysSoAndOffersStartAgain) {
    const struct {
        const char* name;
        bool lock_file_is_folder;
        const char* batch_size;
        const char* message;  // the start of the one box about the fault
        const char* title;
    } cases[] = {
        {"lock file cannot be made", true, "200",
         "The lock file %1LegCodeM.lock of the comparison on aspect LegCode, side M cannot be made",
         "Batch compare not run - its lock file LegCodeM.lock could not be made"},
        {"batch size is no number", false, "ten", "The batch size \"ten\" is not a whole number from 0 to 200",
         "Batch compare not run - the batch size is not a whole number from 0 to 200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRig r("[sample]\r\nMultiAspect=False\r\n", /*real_legcodes=*/true);
        r.leg_codes_only();
        FormMain& w = r.program->window();
        ASSERT_TRUE(make_work_folder(r.fixture.folder()).isEmpty());
        const QString work = work_folder_of(r.fixture.folder());
        if (c.lock_file_is_folder) {
            ASSERT_TRUE(QDir(work).mkdir("LegCodeM.lock"));
        }
        ready_for_batch_compare(r);
        w.set_caption("txtNumPend", c.batch_size);
        const std::map<QString, bool> before = shown_controls(w);
        const size_t boxes_before = r.ui.boxes.size();

        ASSERT_TRUE(r.press());  // the program goes on
        // Start's note of the cells waiting for review, then the one box about the fault.
        ASSERT_EQ(r.ui.boxes.size(), boxes_before + 2);
        const QString said = r.ui.boxes.back().text;
        EXPECT_TRUE(said.startsWith(QString(c.message).replace("%1", work))) << said.toStdString();
        EXPECT_TRUE(said.contains("nothing was compared")) << said.toStdString();

        EXPECT_TRUE(w.is_visible("lblTitle"));
        EXPECT_EQ(w.caption("lblTitle"), c.title);
        EXPECT_EQ(w.title_colour(), (Rgb{0, 0, 255}));
        EXPECT_EQ(w.caption("cmdStart"), "Start");
        EXPECT_EQ(shown_controls(w), before);  // Start and the set-up panel, no progress
        EXPECT_TRUE(r.ui.beeps.empty());
        EXPECT_EQ(r.fixture.automatch("IMG001_LC"), "P");
        EXPECT_EQ(r.fixture.scalar("SELECT count(*) FROM temp").toInt(), 0);

        // Mended, the next Start of the operator compares and hands over to review.
        if (c.lock_file_is_folder) {
            ASSERT_TRUE(QDir(work).rmdir("LegCodeM.lock"));
        }
        w.set_caption("txtNumPend", "200");
        QTest::mouseClick(w.control_as<QAbstractButton>("cmdStart"), Qt::LeftButton);
        EXPECT_FALSE(r.ui.ended());
        EXPECT_EQ(w.caption("lblTitle"), "Batch compare completed - run visual confirm");
        EXPECT_FALSE(w.is_visible("cmdStart"));
        EXPECT_EQ(r.fixture.automatch("IMG001_LC"), "V");
        EXPECT_GE(r.fixture.scalar("SELECT count(*) FROM temp").toInt(), 1);
    }
}

// The test run's comparisons stopped the same way: the roles are back, nothing is
// ranked or drawn, the bar is where it was, and Start is offered again.
TEST(PressNotRun, ATestRunThatComparedNothingRanksNothingAndOffersStartAgain) {
    ProgramRig r("[sample]\r\nMultiAspect=False\r\n", /*real_legcodes=*/true);
    r.leg_codes_only();
    FormMain& w = r.program->window();
    ASSERT_TRUE(make_work_folder(r.fixture.folder()).isEmpty());
    const QString work = work_folder_of(r.fixture.folder());
    ASSERT_TRUE(QDir(work).mkdir("LegCodeM.lock"));
    for (int i = 0; i < 1000 && w.fade_running(); ++i) w.timer_tick();
    r.choose(RunMode::Test);
    const std::map<QString, bool> before = shown_controls(w);
    const QRect bar = w.control("ProgressBar1")->geometry();

    ASSERT_TRUE(r.press());
    ASSERT_EQ(r.ui.boxes.size(), 2u);  // the backup question, then the fault
    EXPECT_TRUE(r.ui.boxes[1].text.contains("LegCodeM.lock of the comparison on aspect LegCode, side M cannot be made"))
        << r.ui.boxes[1].text.toStdString();
    EXPECT_EQ(w.caption("lblTitle"), "Test not run - its lock file LegCodeM.lock could not be made");
    EXPECT_EQ(w.caption("cmdStart"), "Start");
    EXPECT_EQ(shown_controls(w), before);
    EXPECT_EQ(w.control("ProgressBar1")->geometry(), bar);
    for (const RankChartWidget* chart : w.findChildren<RankChartWidget*>()) EXPECT_TRUE(chart->shapes().empty());
    EXPECT_FALSE(r.program->state().in_test_run);
    EXPECT_EQ(r.fixture.automatch("IMG001_LC"), "P");
    EXPECT_EQ(r.fixture.automatch("IMG003_LC"), "L");

    ASSERT_TRUE(QDir(work).rmdir("LegCodeM.lock"));
    QTest::mouseClick(w.control_as<QAbstractButton>("cmdStart"), Qt::LeftButton);
    EXPECT_EQ(w.caption("lblProgress"), "test ranks calculated");
    ASSERT_EQ(w.findChildren<RankChartWidget*>().size(), 1);
    EXPECT_FALSE(w.findChildren<RankChartWidget*>()[0]->shapes().empty());
}

// From start-up to the box that finds nothing to review: no caption is its control's
// name, and the bar behind the box stands empty.
TEST(PressNotRun, NoControlShowsItsNameAndTheBarStartsEmpty) {
    ProgramRig r;
    FormMain& w = r.program->window();
    EXPECT_EQ(captions_that_are_names(w), "");

    r.fixture.exec("UPDATE cells SET AutoMatch = 'L' WHERE AutoMatch = 'V'");
    r.choose(RunMode::VisualConfirm);
    EXPECT_FALSE(r.press());
    EXPECT_EQ(r.ui.boxes.back().text, "no results listed for visual checking");
    EXPECT_TRUE(w.is_visible("lblPendImage") && w.is_visible("lblLibImage") && w.is_visible("ProgressBar1"));
    EXPECT_EQ(captions_that_are_names(w), "");
    EXPECT_LT(bar_fill(w), 0.05);
}
