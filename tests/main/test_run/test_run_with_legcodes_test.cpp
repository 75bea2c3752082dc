// A whole test run with the real leg-code comparison: the parked pending cell would
// tie with the true matches if it were compared, so every subject ranking first shows
// that it was kept out.
#include <gtest/gtest.h>

#include "compare/compare_legcodes.h"
#include "compare/compare_progress.h"
#include "compare/compare_run.h"
#include "test_run_harness.h"

namespace tavrin {
namespace {

using testing::TestRunHarness;

TEST(TestRunWithLegCodesTest, SubjectsFindTheirOwnAnimalFirst) {
    TestRunHarness h;
    // Only the fourth letter is set, to "h", which matches the stats row's extension and the
    // extension on every expected rank row.
    h.state.algy_letters = {"", "", "", "h", ""};
    h.fx.add_cell("IMG001_LC", "IMG001", "Ab01", "LegCode", "M", "L");
    h.fx.add_cell("IMG002_LC", "IMG002", "Ab01", "LegCode", "M", "L");
    h.fx.add_cell("IMG004_LC", "IMG004", "Cc3", "LegCode", "M", "L");
    h.fx.add_cell("IMG005_LC", "IMG005", "Cc3", "LegCode", "M", "L");
    // 7B has a single leg-code cell, and no rank row for IMG003_LC is expected.
    h.fx.add_cell("IMG003_LC", "IMG003", "7B", "LegCode", "M", "L");
    h.fx.add_cell("IMG009_LC", "IMG009", "Dd", "LegCode", "M", "P");  // real pending, parked
    h.fx.exec("INSERT INTO codes (cell, code) VALUES ('IMG001_LC', 'ab12'), ('IMG002_LC', 'ab12'), "
              "('IMG004_LC', 'xy98'), ('IMG005_LC', 'xy98'), ('IMG003_LC', 'kk55'), "
              "('IMG009_LC', 'ab12'), ('IMG009_LC', 'xy98')");
    h.fx.exec("INSERT INTO stats VALUES ('LegCode', 'h', 3.5, 0.5, 1, 0.8, 0.1)");
    // Copies every row of cells_by_no into the state's cell lookup before the run starts.
    for (const CellIdRow& r : h.queries.cells_by_no()) h.state.set_cell_lookup(r.cell_no, r.id, r.cell);

    SilentCompareProgress progress;
    CompareOptions options;
    options.work_folder = h.fx.folder();
    // Only the leg-code driver is replaced; set_drivers is not called, so the other three drivers
    // stay as TestRunComparisons holds them by default.
    h.comparisons.compare_legcodes = [&] {
        CompareRun run(h.state, h.ui, progress, h.fx.db(), h.queries, options);
        compare_legcodes(run);
    };
    h.run();

    EXPECT_EQ(h.fx.rows("SELECT pname, extension, rank FROM ranks ORDER BY 1"),
              (std::vector<QVariantList>{{"IMG001_LC", "h", 1},
                                         {"IMG002_LC", "h", 1},
                                         {"IMG004_LC", "h", 1},
                                         {"IMG005_LC", "h", 1}}));
    ASSERT_EQ(h.chart.drawn.size(), 1u);
    // With all four subjects ranked first, the first cumulative value reaches 100.
    EXPECT_EQ(h.chart.drawn[0].cumulative[0], 100.0f);
    EXPECT_EQ(h.fx.automatch("IMG009_LC"), "P");
    EXPECT_EQ(h.fx.automatch("IMG001_LC"), "L");
    // The temp table is expected to be empty once the run is over.
    EXPECT_EQ(h.fx.scalar("SELECT count(*) FROM temp").toInt(), 0);
}

}  // namespace
}  // namespace tavrin
