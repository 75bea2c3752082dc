// The results intake when several program instances share one project database, and
// when a press is cut off and pressed again.
#include <gtest/gtest.h>

#include <QFile>
#include <atomic>
#include <chrono>
#include <thread>
#include "compare/change_p_to_v.h"
#include "compare/compare_legcodes.h"
#include "compare/results_intake.h"
#include "compare/write_turn.h"
#include "compare_harness.h"

using namespace tavrin;
using namespace tavrin::testing;

namespace {

// Notes when the intake says it waits for another instance.
class WaitWatch : public CompareProgress {
public:
    // Set on an intake thread through set_caption and read by the main thread's polling loop, so
    // it is atomic; once true it is never cleared.
    std::atomic<bool> waiting{false};
    void set_caption(const QString& text) override {
        // Only a caption exactly equal to WriteTurn::waiting_caption() counts; other captions and
        // progress values are ignored.
        if (text == WriteTurn::waiting_caption()) waiting = true;
    }
    void set_progress(double) override {}
};

// Zero-padded names: p = 7 gives "P007_HD", whose left(4) "P007" is passed to add_cell;
// library_cell(42) gives "L0042_HD" and its left(5) "L0042".
QString pending_cell(int p) { return QStringLiteral("P%1_HD").arg(p, 3, 10, QChar('0')); }
QString library_cell(int q) { return QStringLiteral("L%1_HD").arg(q, 4, 10, QChar('0')); }

}  // namespace

TEST(IntakeInstances, FourInstancesTakeInAtOnceAndNothingIsLost) {
    // 20 pending cells against 600 library cells, one results file per letter.
    constexpr int kPending = 20, kLibrary = 600;
    // Each letter gets its own results file, plus one distribution row per pending cell, so each
    // pending cell has 4 rows.
    const QStringList letters{"a", "b", "c", "d"};
    FixtureDb fixture;
    {
        // All 620 cells and 80 distribution rows go in under one transaction, committed before any
        // intake starts.
        ProjectDatabase::Transaction tx(fixture.db());
        for (int p = 0; p < kPending; ++p) {
            fixture.add_cell(pending_cell(p), pending_cell(p).left(4), "AP" + QString::number(p), "Head", "M", "P");
            for (const QString& l : letters) fixture.exec("INSERT INTO distribution (filename) VALUES (?)", {pending_cell(p) + "." + l});
        }
        for (int q = 0; q < kLibrary; ++q)
            fixture.add_cell(library_cell(q), library_cell(q).left(5), "AL" + QString::number(q), "Head", "M", "L");
        tx.commit();
    }
    for (const QString& l : letters) {
        // Each file holds 20 × 600 = 12000 lines after its header. The score is 0.001 × ((p·7 + q)
        // mod 900 + 1), which lies between 0.001 and 0.900; for example, p = 1, q = 2 gives 0.010.
        QByteArray text = "$ pending library\r\n";
        for (int p = 0; p < kPending; ++p)
            for (int q = 0; q < kLibrary; ++q)
                text += (pending_cell(p) + "," + library_cell(q) + "," + QString::number(0.001 * ((p * 7 + q) % 900 + 1)))
                            .toUtf8() +
                        "\r\n";
        // The name joins aspect "Head", side "M" and the letter, for example "HeadMa_results.txt",
        // matching the arguments later passed to add_results_to_tables.
        QFile f(fixture.folder() + "HeadM" + l + "_results.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // Another instance holds the write lock until every intake waits for it.
    ProjectDatabase holder;
    ASSERT_TRUE(holder.open(fixture.path()).isEmpty());
    QSqlQuery lock(holder.connection());
    // BEGIN IMMEDIATE takes SQLite's write lock at once, so every intake's writes must wait until
    // the COMMIT below.
    ASSERT_TRUE(lock.exec("BEGIN IMMEDIATE"));

    // Sized before any thread starts, so each thread writes only its own slot, indexed by i, and
    // no vector reallocates under it.
    std::vector<WaitWatch> watches(4);
    std::vector<IntakeReport> reports(4);
    std::vector<QString> failures(4);
    std::vector<std::thread> instances;
    for (int i = 0; i < 4; ++i)
        instances.emplace_back([&, i] {
            try {
                // Each instance has its own connection, state and window.
                ProjectDatabase db;
                // An open failure is turned into a DatabaseError so the catch below records it in
                // the same way as an intake failure.
                if (const QString e = db.open(fixture.path()); !e.isEmpty()) throw DatabaseError(e);
                ProjectQueries queries(db);
                queries.prepare_queries({});
                SharedState state;
                ScriptedUiPort ui;
                CompareOptions options;
                options.work_folder = fixture.folder();
                options.standardise = false;
                // Each run reports its captions to its own WaitWatch, which is how the main loop
                // sees that this instance is waiting.
                CompareRun run(state, ui, watches[size_t(i)], db, queries, options);
                reports[size_t(i)] = add_results_to_tables(run, "Head", "M", letters[i]);
            } catch (const DatabaseError& e) {
                failures[size_t(i)] = e.message();
            }
        });
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < give_up &&
           !std::all_of(watches.begin(), watches.end(), [](const WaitWatch& w) { return w.waiting.load(); }))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Releasing the lock lets the four intakes go ahead; join then waits for all of them to
    // finish.
    ASSERT_TRUE(lock.exec("COMMIT"));
    for (std::thread& t : instances) t.join();

    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(letters[i].toStdString());
        EXPECT_TRUE(failures[size_t(i)].isEmpty()) << failures[size_t(i)].toStdString();
        EXPECT_TRUE(watches[size_t(i)].waiting);
        // Every line of the instance's own file is a candidate: 20 × 600 = 12000.
        EXPECT_EQ(reports[size_t(i)].candidates, kPending * kLibrary);
        EXPECT_EQ(fixture.scalar("SELECT count(*) FROM temp WHERE pname LIKE ?", {"%." + letters[i]}).toInt(),
                  kPending * kLibrary);
        // Each score line adds one to its pending cell's Ln, so a total of 12000 per letter means
        // no line was lost or counted twice under contention.
        EXPECT_EQ(fixture.scalar("SELECT sum(Ln) FROM distribution WHERE filename LIKE ?", {"%." + letters[i]}).toInt(),
                  kPending * kLibrary);
    }
    // One record per pending cell per results file: 4 × 20 = 80.
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM taken_cells").toInt(), 4 * kPending);
}

namespace {

// Leg-code cells: two pending, two library; the state a press leaves behind.
struct PressProject {
    CompareHarness h;
    PressProject() {
        h.fixture.add_cell("IMG001_LC", "IMG001", "Ab01", "LegCode", "M", "P");
        h.fixture.add_cell("IMG004_LC", "IMG004", "C4", "LegCode", "M", "P");
        h.fixture.add_cell("IMG003_LC", "IMG003", "7B", "LegCode", "M", "L");
        // A cell already at "V" has a code equal to IMG001_LC's, so the snapshots also cover a
        // cell outside the pending and library sets.
        h.fixture.add_cell("IMG005_LC", "IMG005", "D9", "LegCode", "M", "V");
        h.fixture.exec("INSERT INTO codes (cell, code) VALUES ('IMG001_LC', 'ab12'), ('IMG004_LC', 'b12'), "
                       "('IMG003_LC', 'xab1'), ('IMG005_LC', 'ab12')");
        h.fixture.exec("INSERT INTO stats VALUES ('LegCode', 'h', 3.5, 0.5, 1, 0.8, 0.1)");
    }
    void press(const QString& batch = "200") {
        h.options.batch_size_text = batch;
        auto run = h.run();
        compare_legcodes(*run);
        change_p_to_v(*run);
    }
    // One snapshot of all four tables in a fixed row order, so two projects can be compared with
    // ==.
    std::vector<QVariantList> state() {
        std::vector<QVariantList> all;
        for (const char* sql : {"SELECT imgPname, imgFname, pname, fname, score FROM temp ORDER BY pname, fname",
                                "SELECT filename, Ln, Ls, Lss, Rn, Rs, Rss FROM distribution ORDER BY filename",
                                "SELECT cell, AutoMatch FROM cells ORDER BY cell",
                                "SELECT cell_no, results_file FROM taken_cells ORDER BY cell_no, results_file"})
            for (QVariantList row : h.fixture.rows(sql)) all.push_back(row);
        return all;
    }
};

}  // namespace

TEST(IntakeRerun, ARerunAfterAnInterruptedPressChangesNothing) {
    PressProject whole;
    whole.press();
    const std::vector<QVariantList> uninterrupted = whole.state();
    // This makes sure the reference press actually wrote scores, so the equality checks below
    // cannot pass on empty tables.
    ASSERT_GT(whole.h.count("temp"), 0);

    // The same press cut off right after its intake: the results file is still there
    // and the cells are still pending.
    PressProject cut;
    // With multi_core set for this aspect and side, compare_legcodes leaves the results file
    // behind, and its intake is then run by hand.
    cut.h.options.multi_core = true;
    cut.h.options.multi_core_aspect = "LegCode";
    cut.h.options.multi_core_side = "M";
    {
        auto run = cut.h.run();
        compare_legcodes(*run);  // leaves the file
        add_results_to_tables(*run, "LegCode", "M", "h");
    }
    ASSERT_TRUE(QFile::exists(cut.h.path("LegCode", "M", "h")));
    const std::vector<QVariantList> after_intake = cut.state();

    // The run with batch size 0 finds the file taken in already.
    cut.press("0");
    EXPECT_FALSE(QFile::exists(cut.h.path("LegCode", "M", "h")));
    // Deleting the file without changing any table shows that taken_cells kept the already-taken
    // lines from being added again.
    EXPECT_EQ(cut.state(), after_intake);

    // Pressed again: the cells are compared again, to the same file, taken in never.
    cut.h.options.multi_core = false;
    cut.press();
    // The fresh comparison rewrites the same file, but its cells are taken in only once, so the
    // end state matches the uninterrupted press.
    EXPECT_EQ(cut.state(), uninterrupted);
}
