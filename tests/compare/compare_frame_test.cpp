#include <gtest/gtest.h>

#include "compare/change_p_to_v.h"
#include "compare/compare_frame.h"
#include "compare_harness.h"

using namespace tavrin;
using namespace tavrin::testing;

namespace {

// Records every call and writes one pending-library line per pending cell of the
// batch against every library cell, score 0.5.
struct FakeStep : ComparisonStep {
    struct Call {
        QString aspect, letter, side;
        std::vector<QString> pending, library;
        bool had_results;
    };
    std::vector<Call> calls;
    QString fail_aspect;    // the step fails on this aspect
    bool stand_in = false;  // marks the first cell past the batch as compared too
    void compare(StepInput& in) override {
        if (in.loop.loop_aspect == fail_aspect) {
            in.fail("The step failed.");
            return;
        }
        if (stand_in && in.pending.size() > size_t(in.batch_size)) in.mark_compared(in.pending[size_t(in.batch_size)]);
        in.run.progress.set_progress(0.25);  // as a driver does when its first item of four begins
        Call c{in.loop.loop_aspect, in.loop.loop_aspect_letter, in.loop.loop_side, in.pending, in.library_cells(),
               in.results != nullptr};
        if (in.results) {
            in.results->write_header(ResultsBlock::PendingLibrary);
            for (size_t p = 0; p < std::min(in.pending.size(), size_t(in.batch_size)); ++p)
                for (const QString& l : c.library) in.results->write_pair(in.pending[p], l, 0.5f);
        }
        calls.push_back(std::move(c));
    }
};

FrameSpec spec_x() {
    FrameSpec s;
    s.letter = "x";
    s.distribution_letters = {"x", "y"};
    s.first_caption = "first";
    s.end_caption = "done";
    s.end_beeps = 3;
    s.aspect_state = FrameSpec::AspectState::All;
    return s;
}

struct FrameTest : ::testing::Test {
    CompareHarness h;
    FakeStep step;
    void SetUp() override { h.options.standardise = false; }
    void run_frame(const FrameSpec& spec = spec_x()) {
        auto run = h.run();
        run_compare_frame(*run, spec, loaded_aspects(h.state), step);
    }
};

}  // namespace

// Fixture: Head (HD, "none"): IMG001_HD pending, IMG003_HD library.
// Flank (FL, "lateral"): IMG001_FL side L waiting (V), IMG002_FL side R pending,
// IMG003_FL side L library.
TEST_F(FrameTest, WalksAspectsAndSidesAndTakesEachFileIn) {
    run_frame();
    ASSERT_EQ(step.calls.size(), 2u);
    EXPECT_EQ(step.calls[0].aspect, QString("Head"));
    EXPECT_EQ(step.calls[0].side, QString("M"));
    EXPECT_EQ(step.calls[0].pending, std::vector<QString>{"IMG001_HD"});
    EXPECT_EQ(step.calls[0].library, std::vector<QString>{"IMG003_HD"});
    EXPECT_EQ(step.calls[1].aspect, QString("Flank"));  // side L has no pending cell
    EXPECT_EQ(step.calls[1].side, QString("R"));
    EXPECT_TRUE(step.calls[1].library.empty());

    // distribution rows for both letters of every batch cell; results taken in and deleted.
    EXPECT_EQ(h.fixture.scalar("SELECT group_concat(filename, ' ') FROM (SELECT filename FROM distribution "
                               "ORDER BY filename)").toString(),
              QString("IMG001_HD.x IMG001_HD.y IMG002_FL.x IMG002_FL.y"));
    EXPECT_EQ(h.fixture.scalar("SELECT fname || ' ' || score FROM temp").toString(), QString("IMG003_HD 0.5"));
    EXPECT_FALSE(QFile::exists(h.path("Head", "M", "x")));
    EXPECT_FALSE(QFile::exists(h.path("Flank", "R", "x")));
    EXPECT_FALSE(QFile::exists(h.path("Flank", "L", "x")));

    // Loop state and current aspect are the last aspect visited.
    EXPECT_EQ(h.state.compare_loop.loop_aspect, QString("Flank"));
    EXPECT_EQ(h.state.compare_loop.loop_side, QString("R"));
    EXPECT_EQ(h.state.settings.pattern, QString("white_dots"));
    EXPECT_TRUE(h.state.settings.all_green);
    EXPECT_EQ(h.state.settings.show_n_spots, 30);
    // Finished: the end caption over a full bar.
    EXPECT_EQ(h.progress.captions.back(), QString("done"));
    EXPECT_EQ(h.progress.fractions.back(), 1.0);
    EXPECT_EQ(h.ui.beeps.size(), 3u);
}

TEST_F(FrameTest, SkinEndsTheAspectLoop) {
    h.set_aspects({{"Head", "HD", "none", "black_stripe", "20", "False"},
                   {"Skin", "SK", "none", "none", "0", "False"},
                   {"Flank", "FL", "lateral", "white_dots", "30", "True"}});
    run_frame();
    ASSERT_EQ(step.calls.size(), 1u);
    EXPECT_EQ(step.calls[0].aspect, QString("Head"));
    EXPECT_EQ(h.state.compare_loop.loop_aspect, QString("Skin"));

    auto run = h.run();
    run->mark_compared("IMG001_HD");
    change_p_to_v(*run);
    EXPECT_EQ(h.state.settings.pattern, QString("black_stripe"));  // Skin set nothing
}

TEST_F(FrameTest, BatchSizeZeroOnlyTakesFilesIn) {
    h.options.batch_size_text = "0";
    h.write_finished_file("Flank", "L", "x", "$ pending library\r\nIMG001_FL,IMG003_FL,0.25\r\n");
    run_frame();
    EXPECT_TRUE(step.calls.empty());
    EXPECT_EQ(h.count("distribution"), 0);
    EXPECT_EQ(h.fixture.scalar("SELECT pname FROM temp").toString(), QString("IMG001_FL.x"));
    for (auto [a, s] : {std::pair{"Head", "M"}, {"Flank", "L"}, {"Flank", "R"}})
        EXPECT_FALSE(QFile::exists(h.path(a, s, "x"))) << a << s;
    EXPECT_TRUE(std::find(h.progress.captions.begin(), h.progress.captions.end(),
                          QString("adding x type results for Flank R to distribution and pretemp tables")) !=
                h.progress.captions.end());
}

TEST_F(FrameTest, SidesOfAspectsWithoutSpotsArePassedOverWhenAsked) {
    h.set_aspects({{"Head", "HD", "none", "black_stripe", "0", "False"},
                   {"Flank", "FL", "lateral", "white_dots", "30", "True"}});
    h.options.batch_size_text = "0";
    h.write_file("Head", "M", "x", "IMG001_HD,IMG003_HD,0.25\r\n");
    FrameSpec spec = spec_x();
    spec.skip_when_no_spots = true;
    run_frame(spec);
    EXPECT_TRUE(QFile::exists(h.path("Head", "M", "x")));  // not even taken in
    EXPECT_EQ(h.count("temp"), 0);
}

TEST_F(FrameTest, MultiCoreInstanceLeavesItsFileForTheZeroBatchRun) {
    h.options.multi_core = true;
    h.options.multi_core_aspect = "Flank";
    h.options.multi_core_side = "R";
    h.fixture.add_cell("IMG009_FL", "IMG009", "C9", "Flank", "R", "L");
    run_frame();
    ASSERT_EQ(step.calls.size(), 1u);
    EXPECT_EQ(step.calls[0].side, QString("R"));
    EXPECT_EQ(h.read_file("Flank", "R", "x"), QByteArray("$ pending library\r\nIMG002_FL,IMG009_FL,0.5\r\n"));
    EXPECT_EQ(h.count("temp"), 0);

    // A second instance run finds the leftover: message, then the program ends.
    EXPECT_THROW(run_frame(), ProgramEnded);
    ASSERT_EQ(h.ui.boxes.size(), 1u);
    EXPECT_EQ(h.ui.boxes[0].text,
              QString("previous FlankRx comparison results exist - run 'batch compare' with zero batch size"));
    EXPECT_EQ(h.ui.ends, 1);

    // The run with batch size 0 takes it in.
    h.options.batch_size_text = "0";
    run_frame();
    EXPECT_FALSE(QFile::exists(h.path("Flank", "R", "x")));
    EXPECT_EQ(h.fixture.scalar("SELECT pname || ' ' || fname FROM temp").toString(), QString("IMG002_FL.x IMG009_FL"));
}

TEST_F(FrameTest, LeftoverFileIsDeletedWithoutMultiCore) {
    h.write_file("Head", "M", "x", "$ pending library\r\nIMG001_HD,IMG003_HD,0.9\r\n");
    run_frame();
    EXPECT_EQ(h.fixture.scalar("SELECT score FROM temp WHERE pname = 'IMG001_HD.x'").toDouble(), 0.5);
}

TEST_F(FrameTest, RealTimeComparesTheCurrentCellOnly) {
    h.fixture.add_cell("IMG000_HD", "IMG000", "C0", "Head", "M", "P");  // sorts first
    h.options.real_time = true;
    h.options.current_cell = "IMG001_HD";
    run_frame();
    ASSERT_EQ(step.calls.size(), 1u);
    EXPECT_EQ(step.calls[0].pending, std::vector<QString>{"IMG001_HD"});

    FrameSpec all_pending = spec_x();
    all_pending.current_cell_only_in_real_time = false;
    step.calls.clear();
    run_frame(all_pending);
    ASSERT_EQ(step.calls.size(), 2u);
    EXPECT_EQ(step.calls[0].pending, (std::vector<QString>{"IMG000_HD", "IMG001_HD"}));
}

TEST_F(FrameTest, BatchSizeLimitsTheBatchAndChangePtoVMovesExactlyIt) {
    h.fixture.add_cell("IMG000_HD", "IMG000", "C0", "Head", "M", "P");
    h.options.batch_size_text = "1";
    auto run = h.run();
    run_compare_frame(*run, spec_x(), loaded_aspects(h.state), step);
    EXPECT_EQ(step.calls[0].pending.size(), 2u);  // the step sees every pending row
    EXPECT_EQ(run->compared_cells(), (std::vector<QString>{"IMG000_HD", "IMG002_FL"}));
    EXPECT_EQ(change_p_to_v(*run), 2);
    EXPECT_EQ(h.fixture.automatch("IMG000_HD"), QString("V"));
    EXPECT_EQ(h.fixture.automatch("IMG001_HD"), QString("P"));  // beyond the batch
    EXPECT_EQ(h.fixture.automatch("IMG002_FL"), QString("V"));
}

// A batch moves on to review only when its step has finished; a cell compared past
// the batch gets its distribution rows and moves on with it.
TEST_F(FrameTest, AFailedStepKeepsItsBatchPendingAndStandInsGetTheirRows) {
    h.fixture.add_cell("IMG000_HD", "IMG000", "C0", "Head", "M", "P");
    h.fixture.add_cell("IMG004_FL", "IMG004", "C4", "Flank", "R", "P");
    h.options.batch_size_text = "1";
    step.fail_aspect = "Head";
    step.stand_in = true;
    auto run = h.run();
    run_compare_frame(*run, spec_x(), loaded_aspects(h.state), step);
    ASSERT_EQ(h.ui.boxes.size(), 1u);
    EXPECT_TRUE(h.ui.boxes[0].text.startsWith("The step failed. The 1 pending cell(s) of aspect Head, side M stay "
                                              "pending (\"P\")"))
        << h.ui.boxes[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(h.path("Head", "M", "x")));
    EXPECT_EQ(h.distribution("IMG004_FL.y").size(), 6);
    // Another comparison of the run that did compare the cell does not move it on: it
    // stays pending for the comparison that failed.
    FakeStep other;
    FrameSpec spec_z = spec_x();
    spec_z.letter = "z";
    spec_z.distribution_letters = {"z"};
    run_compare_frame(*run, spec_z, loaded_aspects(h.state), other);
    ASSERT_EQ(other.calls.size(), 2u);
    EXPECT_EQ(other.calls[0].pending.front(), QString("IMG000_HD"));
    EXPECT_EQ(change_p_to_v(*run), 2);
    EXPECT_EQ(h.fixture.automatch("IMG000_HD"), QString("P"));
    EXPECT_EQ(h.fixture.automatch("IMG002_FL"), QString("V"));
    EXPECT_EQ(h.fixture.automatch("IMG004_FL"), QString("V"));
}

TEST_F(FrameTest, BadBatchSizeAndUnsafeAspectNamesCompareNothing) {
    h.options.batch_size_text = "ten";
    run_frame();
    EXPECT_TRUE(step.calls.empty());
    ASSERT_EQ(h.ui.boxes.size(), 1u);
    EXPECT_TRUE(h.ui.boxes[0].text.contains("is not a whole number from 0 to 200"));

    h.options.batch_size_text = "200";
    h.set_aspects({{"../Head", "HD", "none", "black_stripe", "20", "False"}});
    run_frame();
    EXPECT_TRUE(step.calls.empty());
    EXPECT_EQ(h.ui.boxes.size(), 2u);
}

TEST(Sides, LateralGivesLeftAndRight) {
    AspectListRow row;
    for (auto [type, any, n] : {std::tuple{"lateral", false, 2}, {"Lateral", false, 1}, {"Lateral", true, 2},
                                {"none", true, 1}, {"", false, 1}}) {
        row.cell_type = type;
        EXPECT_EQ(int(sides_of(row, any).size()), n) << type;
    }
}
