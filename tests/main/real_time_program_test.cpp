#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>
#include "main/program/program.h"
#include "review/review_test_files.h"
#include "support/program_setup.h"
#include "support/fixture_db.h"
#include "support/qt_test_app.h"
#include "shared/work_folder.h"
#include "support/scripted_ui_port.h"

using namespace tavrin;

namespace {

// The whole program on the fixture database with the new-style (s) and old-style (p)
// comparisons switched on: the real drivers, the real pairscanx beside the test
// program, and the review. Only the extraction window is replaced: it hands back a
// striped extract.
struct RealTimeRig {
    tavrin::testing::FixtureDb fixture;
    QTemporaryDir exe;
    QTemporaryDir work;
    QString previous_dir = QDir::currentPath();
    tavrin::testing::ScriptedUiPort ui;

    RealTimeRig() {
        tavrin::testing::qt_test_app();
        QDir::setCurrent(work.path());
        fixture.exec("DELETE FROM algy WHERE type NOT IN ('compnew_spot', 'pairscan')");
        QFile ini(fixture.folder() + "korvix.ini");
        ini.open(QIODevice::WriteOnly);
        ini.write("[sample]\r\nlibrary_name=compnew/\r\ndilate_proportion=0.3\r\navg_depth_default=10\r\n"
                  "MultiAspect=False\r\n");
        ini.close();
        for (const char* p : {"P001", "P002", "P003"}) tavrin::testing::write_photo(fixture.folder() + "newpic/", p);
        // The real outside programs, found where Start looks for them.
        for (const char* name : {"pairscanx", "MakeKeys"})
            QFile::link(QCoreApplication::applicationDirPath() + "/" + name, exe.path() + "/" + name);
    }
    ~RealTimeRig() { QDir::setCurrent(previous_dir); }

    std::unique_ptr<Program> program(RunMode mode) {
        ProgramOptions options = tavrin::testing::test_program_options(exe.path(), QSize(1280, 1024));
        auto p = std::make_unique<Program>(ui, options);
        Program* raw = p.get();
        p->handovers().extraction_window = [raw] {
            Extract& ex = raw->state().extract;
            for (int r = 1; r <= 256; ++r)
                for (int c = 1; c <= 256; ++c) {
                    const double v = 128 + 100 * std::sin(c * 0.25 + std::sin(r * 0.05));
                    ex.values(r, c) = v;
                    for (auto& plane : ex.rgb) plane(r, c) = Integer(v);
                }
            ex.accepted = true;
        };
        FormMain& w = p->window();
        tavrin::testing::point_at_project(w, fixture.path(), fixture.folder());
        w.set_checked("chkStan", false);  // raw best scores: no stats rows needed
        w.set_checked("chkComb", false);
        w.set_checked(mode_option_name(mode), true);
        return p;
    }
    static void click(Program& p, const char* button) {
        QTest::mouseClick(p.window().control_as<QAbstractButton>(button), Qt::LeftButton);
    }
    // Extracts the current picture and presses "Save extract".
    static void extract_and_save(Program& p) {
        p.driver().cmdStart_click();
        click(p, "cmdSeed");
        click(p, "cmdSaveExtract");
    }
};

}  // namespace

TEST(RealTimeInProgram, TheSavedPictureIsComparedMovedToReviewAndReviewed) {
    RealTimeRig rig;
    {
        // The library picture IMG003_HD gets its extract files the way every picture does.
        rig.fixture.exec("UPDATE cells SET AutoMatch = 'X' WHERE cell = 'IMG002_HD'");
        rig.fixture.exec("UPDATE cells SET AutoMatch = 'E' WHERE cell = 'IMG003_HD'");
        auto library = rig.program(RunMode::BatchExtract);
        RealTimeRig::extract_and_save(*library);
        ASSERT_EQ(rig.fixture.automatch("IMG003_HD"), "P");
        rig.fixture.exec("UPDATE cells SET AutoMatch = 'L' WHERE cell = 'IMG003_HD'");
        rig.fixture.exec("UPDATE cells SET AutoMatch = 'E' WHERE cell = 'IMG002_HD'");
    }
    for (const auto& b : rig.ui.boxes) ADD_FAILURE() << b.text.toStdString();
    rig.ui.boxes.clear();

    auto p = rig.program(RunMode::RealTimeIdent);
    RealTimeRig::extract_and_save(*p);
    ASSERT_FALSE(rig.ui.ended());
    // Only the warning about the cell already waiting for review.
    ASSERT_EQ(rig.ui.boxes.size(), 1u);
    EXPECT_TRUE(rig.ui.boxes[0].text.endsWith(" records waiting for visual checking will be compared"));

    // Both comparisons scored the saved cell against the library picture.
    EXPECT_EQ(rig.fixture.automatch("IMG002_HD"), "V");
    for (const char* filename : {"IMG002_HD.s", "IMG002_HD.p"}) {
        EXPECT_GT(rig.fixture.scalar("SELECT Ln + Rn FROM distribution WHERE filename = ?", {filename}).toInt(), 0)
            << filename;
        EXPECT_EQ(rig.fixture.scalar("SELECT count(*) FROM temp WHERE pname = ? AND fname = 'IMG003_HD'", {filename})
                      .toInt(),
                  1)
            << filename;
    }
    EXPECT_EQ(rig.fixture.automatch("IMG001_HD"), "P");  // another pending cell: not this picture's turn

    // The review shows the saved cell's letters in turn, then asks for the decision.
    FormMain& w = p->window();
    EXPECT_EQ(w.caption("lblWhichExtract"), "Comparing aspect Head with algorithm s");
    EXPECT_TRUE(w.caption("lblProgress").startsWith("rank 1, best score with animal 7B is "));
    RealTimeRig::click(*p, "cmdSetupChoice");
    EXPECT_EQ(w.caption("lblWhichExtract"), "Comparing aspect Head with algorithm p");
    EXPECT_TRUE(w.caption("lblProgress").startsWith("rank 1, best score with animal 7B is "));
    RealTimeRig::click(*p, "cmdSetupChoice");
    EXPECT_EQ(w.caption("cmdSkip"), "don't add");
    RealTimeRig::click(*p, "cmdSkip");
    EXPECT_EQ(rig.fixture.automatch("IMG002_HD"), "R");
    EXPECT_TRUE(w.is_visible("cmdStart"));
    EXPECT_EQ(rig.fixture.scalar("SELECT count(*) FROM temp WHERE pname LIKE 'IMG002_HD.%'").toInt(), 0);
    EXPECT_EQ(rig.ui.boxes.size(), 1u);
    EXPECT_FALSE(rig.ui.ended());
}

// A saved picture whose comparison stopped before it compared (its lock file cannot be
// made, the batch size is no number): the operator is told once, nothing on the window
// says the picture was compared, and it stays pending for a later comparison while
// the next picture is one press away.
TEST(RealTimeInProgram, ASaveWhoseComparisonDidNotRunIsNotShownAsCompared) {
    const struct {
        const char* name;
        bool lock_file_is_folder;
        const char* batch_size;
        const char* message;  // what the one box about the fault says
        const char* caption;  // lblProgress behind it
    } cases[] = {
        {"lock file cannot be made", true, "200", "of the comparison on aspect Head, side M cannot be made",
         "comparison not started: its lock file cannot be made"},
        {"batch size is no number", false, "ten", "The batch size \"ten\" is not a whole number from 0 to 200",
         "comparison not started: the batch size is not a whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RealTimeRig rig;
        ASSERT_TRUE(make_work_folder(rig.fixture.folder()).isEmpty());
        if (c.lock_file_is_folder) {
            ASSERT_TRUE(QDir(work_folder_of(rig.fixture.folder())).mkdir("HeadM.lock"));
        }
        auto p = rig.program(RunMode::RealTimeIdent);
        FormMain& w = p->window();
        w.set_caption("txtNumPend", c.batch_size);
        RealTimeRig::extract_and_save(*p);

        ASSERT_FALSE(rig.ui.ended());
        // The warning about the cell already waiting for review, then the fault, once.
        ASSERT_EQ(rig.ui.boxes.size(), 2u);
        EXPECT_TRUE(rig.ui.boxes[1].text.contains(c.message)) << rig.ui.boxes[1].text.toStdString();
        EXPECT_EQ(w.caption("lblProgress"), c.caption);
        EXPECT_TRUE(rig.ui.beeps.empty());  // no comparison's end
        EXPECT_EQ(rig.fixture.automatch("IMG002_HD"), "P");
        EXPECT_EQ(rig.fixture.scalar("SELECT count(*) FROM temp WHERE pname LIKE 'IMG002_HD.%'").toInt(), 0);
        for (const char* label : {"lblPendImage", "lblLibImage", "lblWhichExtract"})
            EXPECT_TRUE(w.caption(label).isEmpty()) << label << ": " << w.caption(label).toStdString();
        EXPECT_TRUE(w.is_visible("cmdStart"));
        EXPECT_EQ(w.caption("cmdStart"), "Next image");
    }
}
