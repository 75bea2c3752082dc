// Projects that earlier versions of the comparison left part way. The oldest kept
// here wrote results files under their real names and recorded the files it took in by
// name and digest (table taken_results); the one before the finished mark wrote whole
// files under a temporary name and recorded the pending cells taken in (taken_cells).
// Opened by this version, such a project ends as this version's own press cut off at
// the same point would: nothing those versions took in is taken in again, a file that
// may be cut off part way is never taken in, and a whole file is not set aside.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <functional>
#include <utime.h>
#include "compare/results_intake.h"
#include "legcode_press.h"
#include "shared/database/first_opening.h"

using namespace tavrin;
using namespace tavrin::testing;

namespace {

const QString kFile = QStringLiteral("LegCodeMh_results.txt");

enum class Earlier {
    FileDigests,    // results files recorded by name and digest
    PerCellRecord,  // pending cells recorded per results file, files not marked
};

// Drops a table and every trigger whose text names it, whatever the triggers are
// called: the layout below depends on which tables exist, not on their triggers.
void drop_table_and_its_triggers(FixtureDb& fx, const QString& table) {
    for (const QVariantList& row :
         fx.rows("SELECT name FROM sqlite_master WHERE type = 'trigger' AND instr(sql, ?) > 0", {table}))
        fx.exec("DROP TRIGGER \"" + row[0].toString() + "\"");
    fx.exec("DROP TABLE " + table);
}

// Turns the project into the layout `version` left and opens it with this version,
// which records that layout at its first opening. The oldest version's record holds
// the files `taken` of the work folder (name, SHA-1 of the content in hex, pair lines).
void make_earlier_layout(CompareHarness& h, Earlier version, const QStringList& taken = {}) {
    QStringList gone = {"finished_results", "first_opening"};
    if (version == Earlier::FileDigests) gone << "taken_cells";
    for (const QString& table : gone) drop_table_and_its_triggers(h.fixture, table);
    if (version == Earlier::FileDigests) {
        h.fixture.exec("CREATE TABLE taken_results (results_file TEXT COLLATE NOCASE NOT NULL, digest TEXT NOT NULL, "
                       "pair_lines INTEGER NOT NULL DEFAULT 0, date_time TEXT, PRIMARY KEY (results_file, digest))");
        for (const QString& name : taken) {
            QFile f(h.fixture.folder() + name);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            h.fixture.exec(
                "INSERT INTO taken_results VALUES (?, ?, ?, '2026-12-01T10:00:00')",
                {name, QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()),
                 bytes.count('\n') - 1});
        }
    }
    // Files the earlier version left were written before this version first opened
    // the project.
    for (const QString& name : files_in(h.fixture.folder(), "*_results.txt")) {
        const QByteArray path = QFile::encodeName(h.fixture.folder() + name);
        utimbuf times{::time(nullptr) - 60, ::time(nullptr) - 60};
        ASSERT_EQ(::utime(path.constData(), &times), 0);
    }
    ProjectDatabase current;
    ASSERT_EQ(current.open(h.fixture.path()), QString());
}

void add_library_cell(FixtureDb& fx) {
    fx.add_cell("L9999_LC", "L9999", "A9999", "LegCode", "M", "L");
    fx.exec("INSERT INTO codes (cell, code) VALUES ('L9999_LC', 'abc')");
}

// A pending cell whose name sorts before every other.
void add_first_pending_cell(FixtureDb& fx) {
    fx.add_cell("A000_LC", "A000", "AA000", "LegCode", "M", "P");
    fx.exec("INSERT INTO codes (cell, code) VALUES ('A000_LC', 'f00d')");
}

// Pairs of cells with more than one candidate row.
long long duplicate_pairs(CompareHarness& h) {
    return h.fixture.scalar("SELECT count(*) FROM (SELECT 1 FROM temp GROUP BY pname, fname HAVING count(*) > 1)")
        .toLongLong();
}

}  // namespace

// The oldest version's press cut off after its intake, before its cells moved on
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
        press_cut_after_intake(cut, "200", true);
        make_earlier_layout(cut, Earlier::FileDigests, {kFile});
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

// The same cut with the results file gone, and the rerun different from the cut
// press: what its intake wrote tells which cells it took in, so the project ends as
// it ends when this version's own press is cut at the same point.
TEST(EarlierVersion, AFileRecordWhoseFileIsGoneCountsNothingTwice) {
    const struct {
        const char* name;
        const char* first_batch;
        const char* batch;
        std::function<void(FixtureDb&)> change;
    } cases[] = {
        {"nothing changed", "4", "4", [](FixtureDb&) {}},
        {"batch size 3, then 6", "3", "6", [](FixtureDb&) {}},
        {"a pending cell that sorts first added", "4", "4", add_first_pending_cell},
        {"a library cell added", "6", "6", add_library_cell},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompareHarness own;
        add_legcode_cells(own.fixture, 6, 5);
        press_cut_after_intake(own, c.first_batch);
        c.change(own.fixture);
        press(own, c.batch);

        CompareHarness earlier;
        add_legcode_cells(earlier.fixture, 6, 5);
        press_cut_after_intake(earlier, c.first_batch, true);
        make_earlier_layout(earlier, Earlier::FileDigests, {kFile});
        ASSERT_TRUE(QFile::remove(earlier.fixture.folder() + kFile));
        c.change(earlier.fixture);
        press(earlier, c.batch);

        EXPECT_EQ(project_state(earlier.fixture), project_state(own.fixture));
        EXPECT_EQ(duplicate_pairs(earlier), 0);
        EXPECT_TRUE(earlier.ui.boxes.empty());
        EXPECT_EQ(earlier.count("taken_results"), 0);
    }
}

// A pending cell whose scores that intake counted but that got no candidate row (every
// score 0) cannot be told from a cell compared before it was extracted again: the
// operator says which it was, or the side is not compared.
TEST(EarlierVersion, ACellTheRecordCannotTellIsLeftToTheOperator) {
    const QString unclear = pending_cell(1);
    auto cut_press = [&](CompareHarness& h) {
        add_legcode_cells(h.fixture, 4, 5);
        press_cut_after_intake(h, "200", true);
        h.fixture.exec("DELETE FROM temp WHERE pname = ? OR fname = ?", {unclear + ".h", unclear});
    };
    CompareHarness own;
    cut_press(own);
    press(own, "200");

    const struct {
        const char* name;
        MsgResult answer;
    } cases[] = {{"Yes", MsgResult::Yes}, {"No", MsgResult::No}, {"Cancel", MsgResult::Cancel}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompareHarness earlier;
        cut_press(earlier);
        make_earlier_layout(earlier, Earlier::FileDigests, {kFile});
        ASSERT_TRUE(QFile::remove(earlier.fixture.folder() + kFile));
        const QVariantList counted = earlier.distribution(unclear + ".h");
        earlier.ui.answers = {c.answer};
        press(earlier, "200");

        ASSERT_EQ(earlier.ui.boxes.size(), 1u);
        const QString& text = earlier.ui.boxes[0].text;
        EXPECT_EQ(earlier.ui.boxes[0].buttons, MsgButtons::YesNoCancel);
        EXPECT_TRUE(text.contains(unclear + " (scores counted, no candidate rows)")) << text.toStdString();
        EXPECT_TRUE(text.contains("these 1:")) << text.toStdString();
        switch (c.answer) {
        case MsgResult::Yes:
            EXPECT_EQ(project_state(earlier.fixture), project_state(own.fixture));
            break;
        case MsgResult::No:  // compared as new, the others not again
            EXPECT_GT(earlier.distribution(unclear + ".h")[0].toInt(), counted[0].toInt());
            EXPECT_EQ(earlier.fixture.scalar("SELECT count(*) FROM temp WHERE pname = ?", {pending_cell(2) + ".h"}),
                      own.fixture.scalar("SELECT count(*) FROM temp WHERE pname = ?", {pending_cell(2) + ".h"}));
            EXPECT_EQ(earlier.count("taken_results"), 0);
            break;
        default:  // nothing compared, nothing moved on, and the next press asks again
            EXPECT_EQ(earlier.distribution(unclear + ".h"), counted);
            EXPECT_EQ(earlier.fixture.automatch(pending_cell(0)), "P");
            EXPECT_EQ(earlier.count("taken_results"), 1);
            press(earlier, "200");
            EXPECT_EQ(earlier.ui.boxes.size(), 2u);
            EXPECT_EQ(project_state(earlier.fixture), project_state(own.fixture));  // answered Yes
            break;
        }
    }
}

// The oldest version kept its record of a file that its run with batch size 0 took in
// (that run moves no cell, and so dropped no row). A cell of that file extracted again
// since is pending with what the tables hold of its earlier extract: it is compared
// as new, whether or not the review cleared its candidate rows meanwhile.
TEST(EarlierVersion, ACellExtractedAgainAfterTheRecordedIntakeIsComparedAsNew) {
    const QString again = pending_cell(1);
    auto instance_then_batch_zero = [](CompareHarness& h) {
        add_legcode_cells(h.fixture, 4, 5);
        h.state.folders.data_folder = h.fixture.folder();
        set_multi_core(h, true);
        press(h, "200");
        press(h, "0");
        set_multi_core(h, false);
    };
    auto extract_again = [&](CompareHarness& h, bool reviewed) {
        if (reviewed) h.fixture.exec("DELETE FROM temp WHERE pname = ?", {again + ".h"});
        ASSERT_TRUE(QDir().mkpath(h.fixture.folder() + "savedraw"));
        QFile drawing(h.fixture.folder() + "savedraw/" + again);
        ASSERT_TRUE(drawing.open(QIODevice::WriteOnly));
        drawing.write("marks");
        drawing.close();
        h.fixture.exec("UPDATE cells SET AutoMatch = 'E' WHERE cell = ?", {again});
        h.fixture.exec("UPDATE cells SET AutoMatch = 'P' WHERE cell = ?", {again});
    };
    for (const bool reviewed : {false, true}) {
        SCOPED_TRACE(reviewed ? "its candidate rows cleared by the review" : "not reviewed yet");
        CompareHarness own;
        instance_then_batch_zero(own);
        extract_again(own, reviewed);
        press(own, "200");

        CompareHarness earlier;
        instance_then_batch_zero(earlier);
        make_earlier_layout(earlier, Earlier::FileDigests);
        const QString intake = QDateTime::currentDateTime().addSecs(-60).toString(Qt::ISODate);
        earlier.fixture.exec("INSERT INTO taken_results VALUES (?, 'digest', 20, ?)", {kFile, intake});
        extract_again(earlier, reviewed);
        press(earlier, "200");

        EXPECT_EQ(project_state(earlier.fixture), project_state(own.fixture));
        EXPECT_TRUE(earlier.ui.boxes.empty());
        EXPECT_EQ(earlier.count("taken_results"), 0);
    }
}

// A pending-pending pair is stored under the name that sorts first: a candidate row
// under a later name's partner is of another comparison, where the cell was a library
// cell, and vouches for nothing.
TEST(EarlierVersion, ACandidateRowUnderALaterNameDoesNotVouch) {
    CompareHarness h;
    add_legcode_cells(h.fixture, 4, 5);
    press_cut_after_intake(h, "200", true);
    const QString cell = pending_cell(1);
    h.fixture.exec("DELETE FROM temp WHERE pname = ? OR fname = ?", {cell + ".h", cell});
    h.fixture.add_temp("P003", "P001", pending_cell(3) + ".h", cell, 0.5f);
    make_earlier_layout(h, Earlier::FileDigests, {kFile});
    ASSERT_TRUE(QFile::remove(h.fixture.folder() + kFile));
    h.ui.answers = {MsgResult::Cancel};
    press(h, "200");
    ASSERT_EQ(h.ui.boxes.size(), 1u);
    EXPECT_TRUE(h.ui.boxes[0].text.contains(cell + " (scores counted, no candidate rows)")) << h.ui.boxes[0].text.toStdString();
}

// A multi-core instance of the oldest version killed while it wrote its results file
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
        make_earlier_layout(cut, Earlier::FileDigests);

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

// A second file set aside under the same name keeps the first one as it was.
TEST(EarlierVersion, ASecondSetAsideKeepsTheFirst) {
    CompareHarness h;
    add_legcode_cells(h.fixture, 3, 4);
    make_earlier_layout(h, Earlier::FileDigests);
    const QString path = h.fixture.folder() + kFile;
    const QByteArray cut_lines[] = {"$ pending library\r\nP000_LC,L0000_LC,0.5\r\nP00",
                                    "$ pending library\r\nP001_LC,L0001_LC,0.25\r\nP002_LC,L00"};
    for (const QByteArray& lines : cut_lines) {
        h.write_file("LegCode", "M", "h", lines);
        press(h, "0");
    }
    ASSERT_EQ(h.ui.boxes.size(), 2u);
    EXPECT_TRUE(h.ui.boxes[1].text.contains("renamed to " + path + ".2.unfinished")) << h.ui.boxes[1].text.toStdString();
    for (const auto& [name, lines] : {std::pair{path + ".unfinished", cut_lines[0]}, {path + ".2.unfinished", cut_lines[1]}}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(f.readAll(), lines);
    }
}

// The version before the finished mark wrote whole files only. A file of its press or
// instance killed at the rename, or after its own intake, is whole: it is not set
// aside, and nothing counts twice.
TEST(EarlierVersion, AFileOfTheVersionBeforeTheMarkIsWhole) {
    constexpr int kPending = 8, kLibrary = 30;
    auto marks_dropped = [](CompareHarness& h) { h.fixture.exec("DELETE FROM finished_results"); };
    const struct {
        const char* name;
        bool multi_core;
        std::function<void(CompareHarness&)> cut;  // what the earlier version left
        std::vector<const char*> batches;          // then this version's presses
        bool late = false;  // the file is newer than this version's first opening
    } cases[] = {
        {"press killed after its own intake", false,
         [&](CompareHarness& h) {
             press_cut_after_intake(h, "200", true);
             marks_dropped(h);
         },
         {"200"}},
        {"press killed after its own intake, running beside this version", false,
         [&](CompareHarness& h) {
             press_cut_after_intake(h, "200", true);
             marks_dropped(h);
         },
         {"200"}, true},
        {"press killed at the rename", false,
         [&](CompareHarness& h) {
             set_multi_core(h, true);
             auto run = h.run();
             compare_legcodes(*run);
             set_multi_core(h, false);
             marks_dropped(h);
         },
         {"200"}},
        {"instance killed before its cells moved on, then batch size 0", true,
         [&](CompareHarness& h) {
             auto run = h.run();
             compare_legcodes(*run);
             marks_dropped(h);
         },
         {"0", "200", "0"}},
        {"instance killed before its cells moved on, then instance", true,
         [&](CompareHarness& h) {
             auto run = h.run();
             compare_legcodes(*run);
             marks_dropped(h);
         },
         {"200 (refused: the file waits for batch size 0)", "0", "200", "0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompareHarness whole;
        add_legcode_cells(whole.fixture, kPending, kLibrary);
        set_multi_core(whole, c.multi_core);
        press(whole, "200");
        if (c.multi_core) press(whole, "0");

        CompareHarness cut;
        add_legcode_cells(cut.fixture, kPending, kLibrary);
        set_multi_core(cut, c.multi_core);
        cut.options.batch_size_text = "200";
        c.cut(cut);
        ASSERT_TRUE(QFile::exists(cut.fixture.folder() + kFile));
        make_earlier_layout(cut, Earlier::PerCellRecord);
        ASSERT_EQ(read_first_opening(cut.fixture.db().connection())->layout, ProjectLayout::PerCellRecord);
        if (c.late) {
            ASSERT_EQ(::utime(QFile::encodeName(cut.fixture.folder() + kFile).constData(), nullptr), 0);
        }
        for (const QString batch : c.batches) {
            if (batch.contains("refused")) {
                EXPECT_THROW(press(cut, batch.section(' ', 0, 0)), ProgramEnded);
                ASSERT_EQ(cut.ui.boxes.size(), 1u);
                EXPECT_TRUE(cut.ui.boxes[0].text.startsWith("previous LegCodeMh comparison results exist"));
            } else {
                press(cut, batch);
            }
        }

        EXPECT_EQ(project_state(cut.fixture), project_state(whole.fixture));
        for (const auto& box : cut.ui.boxes) EXPECT_FALSE(box.text.contains("earlier version")) << box.text.toStdString();
        EXPECT_TRUE(files_in(cut.fixture.folder(), "*_results.txt*").isEmpty());
    }
}

// The same file in a project whose layout does not vouch for it (a version that wrote
// under the real name may have left it) is set aside, as is one written after this
// version first opened the project.
TEST(EarlierVersion, AnUnmarkedFileTheLayoutDoesNotVouchForIsSetAside) {
    for (const bool late : {false, true}) {
        SCOPED_TRACE(late ? "written after the first opening" : "no record of whole files");
        CompareHarness h;
        add_legcode_cells(h.fixture, 3, 4);
        set_multi_core(h, true);
        {
            auto run = h.run();
            h.options.batch_size_text = "200";
            compare_legcodes(*run);
        }
        h.fixture.exec("DELETE FROM finished_results");
        make_earlier_layout(h, late ? Earlier::PerCellRecord : Earlier::FileDigests);
        if (late) {
            const QByteArray path = QFile::encodeName(h.fixture.folder() + kFile);
            ASSERT_EQ(::utime(path.constData(), nullptr), 0);  // now
        }
        press(h, "0");
        ASSERT_EQ(h.ui.boxes.size(), 1u);
        EXPECT_TRUE(h.ui.boxes[0].text.contains("may have been cut off")) << h.ui.boxes[0].text.toStdString();
    }
}
