/*
 * Tests compare_legcodes on four leg-code cells of aspect LegCode, side M, under letter h. A
 * multi-core run for that aspect and side writes pending-pending and pending-library blocks to a
 * results file. A batch run instead standardises the scores into temp against the stats row and
 * fills distribution. A run meant for another instance's aspect, and a run with one pending cell,
 * are checked for what they still write.
 */
#include <gtest/gtest.h>

#include "compare/change_p_to_v.h"
#include "compare/compare_legcodes.h"
#include "compare/normscore.h"
#include "compare_harness.h"

using namespace tavrin;
using namespace tavrin::testing;

namespace {

// Leg-code cells: two pending (animals Ab01 and C4), two library (7B, and Ab01 again).
struct LegCodeTest : ::testing::Test {
    CompareHarness h;
    void SetUp() override {
        h.fixture.add_cell("IMG001_LC", "IMG001", "Ab01", "LegCode", "M", "P");
        h.fixture.add_cell("IMG004_LC", "IMG004", "C4", "LegCode", "M", "P");
        h.fixture.add_cell("IMG003_LC", "IMG003", "7B", "LegCode", "M", "L");
        h.fixture.add_cell("IMG002_LC", "IMG002", "Ab01", "LegCode", "M", "V");
        // IMG004_LC has a NULL code beside b12. Each expected score below equals the longest run
        // of characters shared by the best pair of codes, for example ab12 with xab1 shares ab1
        // for 3, and b12 with xab1 shares b1 for 2.
        h.fixture.exec("INSERT INTO codes (cell, code) VALUES ('IMG001_LC', 'ab12'), ('IMG001_LC', 'zz'), "
                       "('IMG004_LC', 'b12'), ('IMG004_LC', NULL), ('IMG003_LC', 'xab1'), ('IMG002_LC', 'ab12')");
        // The five numbers after the aspect and letter are the ones ScoreModel is built from in
        // the batch test.
        h.fixture.exec("INSERT INTO stats VALUES ('LegCode', 'h', 3.5, 0.5, 1, 0.8, 0.1)");
    }
};

}  // namespace

// Pending rows come in cell order, IMG001_LC before IMG004_LC. The library block counts the V cell
// IMG002_LC as well as the L cell, which is why the caption says 2 library strings.
TEST_F(LegCodeTest, MultiCoreRunWritesTheResultsFile) {
    h.options.multi_core = true;
    h.options.multi_core_aspect = "LegCode";
    h.options.multi_core_side = "M";
    auto run = h.run();
    compare_legcodes(*run);
    EXPECT_EQ(h.read_file("LegCode", "M", "h"),
              QByteArray("$ pending pending\r\nIMG001_LC,IMG004_LC,3\r\n$ pending library\r\n"
                         "IMG001_LC,IMG002_LC,4\r\nIMG001_LC,IMG003_LC,3\r\n"
                         "IMG004_LC,IMG002_LC,3\r\nIMG004_LC,IMG003_LC,2\r\n"));
    EXPECT_EQ(h.progress.captions,
              (std::vector<QString>{"legcodes: adding new distribution records",
                                    "comparison of 2 new LegCode  strings with each other",
                                    "comparison of 2 pending LegCode  strings with 2 library strings",
                                    "completed all LegCode comparisons"}));
    EXPECT_EQ(h.ui.beeps.size(), 1u);
    // The leg-code cells move to "V" although no aspect of letter LC is listed.
    EXPECT_EQ(change_p_to_v(*run), 2);
    EXPECT_EQ(h.fixture.automatch("IMG004_LC"), QString("V"));
}

// With the setting at 1, the pending pair that scores 3 raw is written as 0.125.
TEST_F(LegCodeTest, FixedScoreWhenTheSettingIsOne) {
    h.options.multi_core = true;
    h.options.multi_core_aspect = "LegCode";
    h.options.multi_core_side = "M";
    h.state.settings.fixLegCode_value = 1;
    auto run = h.run();
    compare_legcodes(*run);
    EXPECT_TRUE(h.read_file("LegCode", "M", "h").startsWith("$ pending pending\r\nIMG001_LC,IMG004_LC,0.125\r\n"));
}

// Without multi-core, no results file is left. The same-animal pair IMG001_LC/IMG002_LC (both
// Ab01) is dropped, leaving four rows.
TEST_F(LegCodeTest, BatchCompareFromDatabaseToTemp) {
    auto run = h.run();
    compare_legcodes(*run);
    EXPECT_FALSE(QFile::exists(h.path("LegCode", "M", "h")));

    // Same-animal pair IMG001_LC / IMG002_LC is dropped; the others are standardised.
    auto rows = h.fixture.rows("SELECT imgPname, imgFname, pname, fname, score FROM temp ORDER BY pname, fname");
    ASSERT_EQ(rows.size(), 4u);
    const ScoreModel model{3.5, 0.5, 1, 0.8, 0.1};
    struct Row {
        const char* pname;
        const char* fname;
        float raw;
    } expected[] = {{"IMG001_LC.h", "IMG003_LC", 3},
                    {"IMG001_LC.h", "IMG004_LC", 3},
                    {"IMG004_LC.h", "IMG002_LC", 3},
                    {"IMG004_LC.h", "IMG003_LC", 2}};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][2].toString(), QString(expected[i].pname));
        EXPECT_EQ(rows[i][3].toString(), QString(expected[i].fname));
        // imgPname is the first six characters of pname, the image name.
        EXPECT_EQ(rows[i][0].toString(), QString(expected[i].pname).left(6));
        // Few scores per cell: both sides fall back to the model.
        float p = float(normscore(expected[i].raw, {}, {}, model, 0.0005));
        EXPECT_EQ(rows[i][4].toDouble(), double(p)) << i;
    }
    // Statistics: IMG001_LC left role over its two lines with other animals.
    auto d = h.distribution("IMG001_LC.h");
    EXPECT_EQ(d[0].toInt(), 2);
    // Ls is the sum of raw scores over those two lines: 3 against IMG003_LC plus 3 against
    // IMG004_LC gives 6.
    EXPECT_DOUBLE_EQ(d[1].toDouble(), 6);
    EXPECT_EQ(h.count("pretemp"), 0);
    EXPECT_TRUE(h.ui.boxes.empty());
}

// This instance is assigned Head, so it compares no leg codes. It only shows the end caption,
// beeps and adds no distribution rows.
TEST_F(LegCodeTest, NoPendingCellsOrAnotherInstanceAspect) {
    h.options.multi_core = true;
    h.options.multi_core_aspect = "Head";
    h.options.multi_core_side = "M";
    auto run = h.run();
    compare_legcodes(*run);
    EXPECT_EQ(h.progress.captions, std::vector<QString>{"completed all LegCode comparisons"});
    EXPECT_EQ(h.ui.beeps.size(), 1u);
    EXPECT_EQ(h.count("distribution"), 0);
}

TEST_F(LegCodeTest, OnePendingCellWritesAnEmptyPendingBlock) {
    // Moving IMG004_LC to the library leaves one pending cell and three library cells.
    h.fixture.exec("UPDATE cells SET AutoMatch = 'L' WHERE cell = 'IMG004_LC'");
    h.options.multi_core = true;
    h.options.multi_core_aspect = "LegCode";
    h.options.multi_core_side = "M";
    auto run = h.run();
    compare_legcodes(*run);
    EXPECT_TRUE(h.read_file("LegCode", "M", "h").startsWith("$ pending pending\r\n$ pending library\r\n"));
    EXPECT_EQ(h.progress.captions[1], QString("comparison of 1 pending LegCode  strings with 3 library strings"));
}
