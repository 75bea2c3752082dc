// A project that the earlier version of the comparison left part way: that version
// wrote results files under their real names and recorded the files it took in by
// name and digest (table taken_results). Opened by this version, such a project ends
// as an uninterrupted press would: nothing its record names is taken in again, and a
// results file it may have cut off part way is never taken in.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include "compare/results_intake.h"
#include "legcode_press.h"

using namespace tavrin;
using namespace tavrin::testing;

namespace {

const QString kFile = QStringLiteral("LegCodeMh_results.txt");

// Turns the project into the layout the earlier version left: no per-cell record and
// no marks, but its own record of the files it took in (name, SHA-1 of the content in
// hex, pair lines) for `taken` of the work folder. Then this version opens it.
void make_earlier_layout(CompareHarness& h, const QStringList& taken) {
    for (const char* sql : {"DROP TRIGGER taken_cells_pending_anew", "DROP TRIGGER taken_cells_new_cell",
                            "DROP TABLE taken_cells", "DROP TABLE finished_results",
                            "CREATE TABLE taken_results (results_file TEXT COLLATE NOCASE NOT NULL, digest TEXT NOT "
                            "NULL, pair_lines INTEGER NOT NULL DEFAULT 0, date_time TEXT, PRIMARY KEY (results_file, "
                            "digest))"})
        h.fixture.exec(sql);
    for (const QString& name : taken) {
        QFile f(h.fixture.folder() + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        h.fixture.exec("INSERT INTO taken_results VALUES (?, ?, ?, '2026-12-01T10:00:00')",
                       {name, QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()),
                        bytes.count('\n') - 1});
    }
    ProjectDatabase current;
    ASSERT_EQ(current.open(h.fixture.path()), QString());
}

void add_library_cell(FixtureDb& fx) {
    fx.add_cell("L9999_LC", "L9999", "A9999", "LegCode", "M", "L");
    fx.exec("INSERT INTO codes (cell, code) VALUES ('L9999_LC', 'abc')");
}

}  // namespace

// The earlier version's press cut off after its intake, before its cells moved on
// (the results file deleted or still there); then Start with this version, perhaps
// after the library changed.
TEST(EarlierVersion, APressCutAfterItsIntakeIsNotTakenInAgain) {
    const struct {
        const char* name;
        bool file_left;
        bool library_changed;
    } cases[] = {
        {"file deleted", false, false},
        {"file left", true, false},
        {"file left, then a library cell added", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompareHarness whole;
        add_legcode_cells(whole.fixture, 3, 4);
        press(whole, "200");
        if (c.library_changed) add_library_cell(whole.fixture);

        CompareHarness cut;
        add_legcode_cells(cut.fixture, 3, 4);
        {
            set_multi_core(cut, true);  // leaves the file for the intake below
            auto run = cut.run();
            compare_legcodes(*run);
            add_results_to_tables(*run, "LegCode", "M", "h");
            set_multi_core(cut, false);
        }
        make_earlier_layout(cut, {kFile});
        if (!c.file_left) {
            ASSERT_TRUE(QFile::remove(cut.fixture.folder() + kFile));
        }
        if (c.library_changed) add_library_cell(cut.fixture);
        press(cut, "200");

        EXPECT_EQ(project_state(cut.fixture), project_state(whole.fixture));
        EXPECT_TRUE(cut.ui.boxes.empty());
        EXPECT_EQ(cut.count("taken_results"), 0);  // taken over into the per-cell record
        EXPECT_TRUE(files_in(cut.fixture.folder(), "*_results.txt*").isEmpty());
    }
}

// A multi-core instance of the earlier version killed while it wrote its results file
// under the real name; then this version's instance and its run with batch size 0, in
// either order. The cut file is set aside unread, its cells compared again.
TEST(EarlierVersion, AResultsFileCutPartWayIsSetAsideAndItsCellsComparedAgain) {
    constexpr int kPending = 30, kLibrary = 400;
    const struct {
        const char* name;
        std::vector<const char*> batches;
    } cases[] = {
        {"instance, then batch size 0", {"200", "0"}},
        {"batch size 0, then instance, then batch size 0", {"0", "200", "0"}},
    };
    CompareHarness whole;
    add_legcode_cells(whole.fixture, kPending, kLibrary);
    set_multi_core(whole, true);
    press(whole, "200");
    press(whole, "0");
    ASSERT_GT(whole.count("temp"), kPending);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompareHarness cut;
        add_legcode_cells(cut.fixture, kPending, kLibrary);
        set_multi_core(cut, true);
        {
            auto run = cut.run();
            compare_legcodes(*run);  // killed before its cells moved on
        }
        const QString path = cut.fixture.folder() + kFile;
        QFile file(path);
        ASSERT_TRUE(file.resize(file.size() / 2 + 3));  // cut in the middle of a line
        make_earlier_layout(cut, {});

        for (const char* batch : c.batches) press(cut, batch);
        ASSERT_EQ(cut.ui.boxes.size(), 1u);
        const QString& text = cut.ui.boxes[0].text;
        EXPECT_TRUE(text.startsWith("The results file " + path + " was left by an earlier version")) << text.toStdString();
        EXPECT_TRUE(text.contains("renamed to " + path + ".unfinished"));
        EXPECT_TRUE(text.contains(QString("Its %1 pending cell(s) stay pending (\"P\")").arg(kPending)));
        EXPECT_EQ(cut.ui.ends, 0);
        EXPECT_TRUE(QFile::exists(path + ".unfinished"));
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(project_state(cut.fixture), project_state(whole.fixture));
    }
}

// An instance of the earlier version that finished: its cells moved on after it closed
// its results file, which the run with batch size 0 of this version takes in.
TEST(EarlierVersion, AFinishedInstanceFileIsTakenIn) {
    CompareHarness whole;
    add_legcode_cells(whole.fixture, 5, 20);
    set_multi_core(whole, true);
    press(whole, "200");
    press(whole, "0");

    CompareHarness earlier;
    add_legcode_cells(earlier.fixture, 5, 20);
    set_multi_core(earlier, true);
    press(earlier, "200");
    make_earlier_layout(earlier, {});
    press(earlier, "0");
    EXPECT_TRUE(earlier.ui.boxes.empty());
    EXPECT_TRUE(files_in(earlier.fixture.folder(), "*_results.txt*").isEmpty());
    EXPECT_EQ(project_state(earlier.fixture), project_state(whole.fixture));
}
