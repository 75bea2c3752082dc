// What the program refuses or passes over at Start and in the extraction loop, on the
// real window, driver and filter banks.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QTest>
#include "compare/press_lock.h"
#include "program_rig.h"
#include "shared/work_folder.h"

using namespace tavrin;
using tavrin::testing::ProgramRig;

TEST(StartRefusals, MultipleCoresWithoutAChosenSideCompareNothingAndSaySo) {
    ProgramRig r;
    FormMain& w = r.program->window();
    r.choose(RunMode::BatchCompare);
    w.panel().option_clicked(RunMode::BatchCompare);
    QTest::mouseClick(w.control_as<QCheckBox>("chkMultiCore"), Qt::LeftButton);
    ASSERT_TRUE(w.is_checked("chkMultiCore"));
    EXPECT_EQ(w.items("cmbAspect"), (QStringList{"Flank", "Head"}));
    EXPECT_EQ(w.selected_item("cmbAspect"), QString());  // nothing shown as chosen
    EXPECT_FALSE(w.is_visible("cmbSide"));

    EXPECT_TRUE(r.press());
    ASSERT_EQ(r.ui.boxes.size(), 1u);
    EXPECT_TRUE(r.ui.boxes[0].text.contains("no aspect and side are chosen"));
    EXPECT_TRUE(r.calls.empty());
    EXPECT_EQ(w.caption("cmdStart"), "Start");
    EXPECT_TRUE(w.is_visible("chkMultiCore"));  // the panel stays for the choice
    EXPECT_FALSE(w.caption("lblTitle").contains("completed"));

    // Once the operator has chosen the aspect, its side is chosen and Start runs.
    auto* aspect = w.control_as<QComboBox>("cmbAspect");
    aspect->setCurrentIndex(aspect->findText("Head"));
    w.panel().cmbAspect_click();
    EXPECT_EQ(w.selected_item("cmbSide"), "M");
    EXPECT_TRUE(r.press());
    for (const auto& b : r.ui.boxes) EXPECT_FALSE(b.text.contains("no aspect and side") && &b != &r.ui.boxes[0]);
    EXPECT_FALSE(r.calls.empty());
}

TEST(StartRefusals, ABadFilterBankPassesOverOnlyItsAspectsPictures) {
    ProgramRig r;
    r.program->handovers().calc_stripe_wavelet = r.real.calc_stripe_wavelet;
    r.program->handovers().calc_dot_wavelet = r.real.calc_dot_wavelet;
    r.fixture.exec("UPDATE aspects SET step_r = 0 WHERE aspect = 'Head'");  // radii 2 to 8 step 0
    r.fixture.add_cell("IMG010_FL", "IMG010", "Cc3", "Flank", "L", "E");
    r.choose(RunMode::BatchExtract);

    EXPECT_TRUE(r.press());  // IMG002_HD
    ASSERT_EQ(r.ui.boxes.size(), 1u);
    const QString text = r.ui.boxes[0].text;
    EXPECT_TRUE(text.contains("aspect Head")) << text.toStdString();
    EXPECT_TRUE(text.contains("step of 0")) << text.toStdString();
    EXPECT_TRUE(text.contains("IMG002_HD")) << text.toStdString();
    EXPECT_EQ(r.fixture.automatch("IMG002_HD"), "E");
    EXPECT_TRUE(r.calls.empty());  // no extraction window for it
    EXPECT_TRUE(r.program->window().is_visible("cmdStart"));
    EXPECT_FALSE(r.program->window().is_visible("lblWhichExtract"));

    EXPECT_TRUE(r.press());  // IMG010_FL: Flank's dot bank is fine
    EXPECT_EQ(r.calls, std::vector<std::string>{"window"});
    EXPECT_EQ(r.program->pattern_workspace().bank.size(), 3);
    EXPECT_EQ(r.fixture.automatch("IMG010_FL"), "S");
    EXPECT_EQ(r.ui.boxes.size(), 1u);
}

TEST(StartRefusals, ADataFolderTooDeepForFingerprintsIsToldBeforeAnyExtraction) {
    ProgramRig r;
    // 70 bytes of folder: "oldlib/IMG002_HD" takes the path past 80.
    QString deep = r.fixture.folder();
    deep += QString(std::max<qsizetype>(1, 70 - deep.size()), QLatin1Char('d')) + "/";
    ASSERT_TRUE(QDir().mkpath(deep));
    ASSERT_TRUE(QFile::copy(r.fixture.folder() + "korvix.ini", deep + "korvix.ini"));
    FormMain& w = r.program->window();
    w.set_caption("txtFoldersPath", deep);
    r.choose(RunMode::BatchExtract);

    EXPECT_TRUE(r.press());
    ASSERT_EQ(r.ui.boxes.size(), 1u);
    const QString text = r.ui.boxes[0].text;
    EXPECT_TRUE(text.contains(deep)) << text.toStdString();
    EXPECT_TRUE(text.contains("at most 80 bytes")) << text.toStdString();
    EXPECT_TRUE(r.calls.empty());
    EXPECT_EQ(r.fixture.automatch("IMG002_HD"), "E");
    EXPECT_EQ(w.caption("cmdStart"), "Start");
    EXPECT_FALSE(w.is_visible("picExtract"));

    // Without the old-style letter no fingerprint is written, and the folder is fine.
    r.fixture.exec("UPDATE algy SET letter = '' WHERE type = 'pairscan'");
    EXPECT_TRUE(r.press());
    EXPECT_EQ(r.calls, (std::vector<std::string>{"stripes", "window"}));
}

// A batch compare refused because another press holds its aspect and side: behind
// the message the bar stands empty under a caption that says so, not full and bare
// as the window begins, and the program ends without a title of completion.
TEST(StartRefusals, APressRefusedByAnotherSaysSoOnTheProgressBar) {
    ProgramRig r("[sample]\r\nMultiAspect=False\r\n", /*real_legcodes=*/true);
    r.leg_codes_only();
    ASSERT_TRUE(make_work_folder(r.fixture.folder()).isEmpty());
    PressLocks other;
    ASSERT_FALSE(other.claim(work_folder_of(r.fixture.folder()), {{"LegCode", "M"}}));
    FormMain& w = r.program->window();
    r.choose(RunMode::BatchCompare);

    EXPECT_FALSE(r.press());  // the program ends
    EXPECT_EQ(r.ui.ends, 1);
    EXPECT_FALSE(w.is_visible("lblTitle"));
    EXPECT_FALSE(w.is_visible("cmdStart"));
    ASSERT_FALSE(r.ui.boxes.empty());  // after Start's own note of the cells waiting for review
    const QString& said = r.ui.boxes.back().text;
    EXPECT_TRUE(said.contains("aspect LegCode, side M")) << said.toStdString();
    EXPECT_EQ(w.caption("lblProgress"), "comparison refused: another one is running on aspect LegCode, side M");
    EXPECT_LT(w.control("ProgressBar2")->width(), 0.05 * w.control_as<QFrame>("ProgressBar1")->contentsRect().width());
    EXPECT_EQ(r.fixture.automatch("IMG001_LC"), "P");
}
