// How a press puts its results file in place: the temporary file starts empty however
// its name was used before, and the mark that vouches for the finished file is on the
// disk before the file stands under its real name.
#include <gtest/gtest.h>

#include <QFile>
#include "compare/results_temp.h"
#include "legcode_press.h"
#include "support/file_calls/file_call_log.h"

using namespace tavrin;
using namespace tavrin::testing;

// Something the claim of the press did not clear stands under the temporary name (a
// run cut off whose process id this one has again, its file made after the claim):
// the press writes a file of its own all the same.
TEST(ResultsFilePlacing, TheTemporaryFileStartsEmpty) {
    CompareHarness clean;
    add_legcode_cells(clean.fixture, 3, 4);
    press(clean, "200");

    CompareHarness h;
    add_legcode_cells(h.fixture, 3, 4);
    h.options.batch_size_text = "200";
    auto run = h.run();
    ASSERT_TRUE(run->claim_press());
    QFile left(results_temp_path(h.path("LegCode", "M", "h")));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("$ pending library\r\nP000_LC,L0001_LC,0.75\r\nP001_LC,L0002_LC,0.5\r\n");
    left.close();
    compare_legcodes(*run);
    change_p_to_v(*run);
    EXPECT_EQ(project_state(h.fixture), project_state(clean.fixture));
}

// The project's commits are not synced (WAL with NORMAL sync) but for the mark of a
// finished results file, which is synced before the rename it vouches for; after it
// the connection syncs as before.
TEST(ResultsFilePlacing, TheFinishedMarkIsOnTheDiskBeforeTheRename) {
    CompareHarness h;
    add_legcode_cells(h.fixture, 3, 4);
    set_multi_core(h, true);  // the file stays under its name
    const QString temp = QFileInfo(results_temp_path(h.path("LegCode", "M", "h"))).fileName();
    QStringList calls;
    {
        FileCallLog log(h.fixture.folder());
        press(h, "200");
        calls = log.calls();
    }
    const qsizetype rename = calls.indexOf("rename " + temp + " LegCodeMh_results.txt");
    ASSERT_GE(rename, 0) << calls.join('\n').toStdString();
    const qsizetype wal_sync = calls.lastIndexOf("sync " + QFileInfo(h.fixture.path()).fileName() + "-wal", rename);
    EXPECT_GE(wal_sync, 0) << calls.join('\n').toStdString();
    EXPECT_EQ(h.fixture.scalar("PRAGMA synchronous").toInt(), 1);  // NORMAL
}
