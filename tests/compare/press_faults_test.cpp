// Comparison presses under faults: an instance killed while it writes its results
// file, a library that changes between a cut-off press and its rerun, two presses at
// once, and cell names that a results file cannot carry. The end state is always the
// one an uninterrupted run leaves.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <functional>
#include <unistd.h>
#include "compare/change_p_to_v.h"
#include "compare/compare_legcodes.h"
#include "compare/results_intake.h"
#include "legcode_press.h"

using namespace tavrin;
using namespace tavrin::testing;

namespace {

const char* const kChildDb = "TAVRIN_PRESS_CHILD_DB";
const char* const kChildMode = "TAVRIN_PRESS_CHILD_MODE";

// A leg-code cell whose name is stored as given: bytes that are not UTF-8 included.
void add_named_cell(FixtureDb& fx, const QVariant& name, const char* image, const char* automatch) {
    fx.exec("INSERT INTO cells (cell, image, aspect, side, AutoMatch) VALUES (CAST(? AS TEXT), ?, 'LegCode', 'M', ?)",
            {name, image, automatch});
    fx.exec("INSERT INTO codes (cell, code) VALUES (CAST(? AS TEXT), 'abc')", {name});
}

// Kills its own process once half the pending cells have been compared with the
// library: the results file is then written in part.
class KillHalfway : public CompareProgress {
public:
    void set_caption(const QString& text) override { library_phase_ = text.contains("library strings"); }
    void set_progress(double f) override {
        if (library_phase_ && f >= 0.5) std::raise(SIGKILL);
    }

private:
    bool library_phase_ = false;
};

// A child program instance on the project of kChildDb.
QProcess* start_child(const QString& db_path, const QString& mode, const char* test) {
    auto* child = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildDb, db_path);
    env.insert(kChildMode, mode);
    child->setProcessEnvironment(env);
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QFile::symLinkTarget("/proc/self/exe"), {QStringLiteral("--gtest_filter=") + test});
    return child;
}

}  // namespace

// The child half of the two tests below: a program instance on the parent's project.
// "kill": a multi-core leg-code instance killed while it writes its results file.
// "hold": a press that holds its aspect and side until it is killed.
TEST(PressChild, RunsAsTold) {
    const QString db_path = qEnvironmentVariable(kChildDb);
    if (db_path.isEmpty()) GTEST_SKIP() << "started by the press fault tests";
    ProjectDatabase db;
    ASSERT_TRUE(db.open(db_path).isEmpty());
    ProjectQueries queries(db);
    queries.prepare_queries({});
    SharedState state;
    state.algy_letters.legcode = "h";
    ScriptedUiPort ui;
    CompareOptions options;
    options.work_folder = QFileInfo(db_path).absolutePath() + "/";
    options.standardise = false;
    if (qEnvironmentVariable(kChildMode) == "kill") {
        options.multi_core = true;
        options.multi_core_aspect = "LegCode";
        options.multi_core_side = "M";
        KillHalfway progress;
        CompareRun run(state, ui, progress, db, queries, options);
        compare_legcodes(run);
        FAIL() << "the instance was to be killed while writing";
    } else {
        RecordingProgress progress;
        CompareRun run(state, ui, progress, db, queries, options);
        ASSERT_TRUE(run.claim_press());
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        for (;;) pause();
    }
}

// A multi-core instance killed while it writes its results file leaves no results
// file to take in: started again it compares afresh, and the run with batch size 0
// takes in one whole file, as if nothing had happened.
TEST(PressFaults, AResultsFileCutOffPartWayIsNeverTakenIn) {
    if (!qEnvironmentVariableIsEmpty(kChildDb)) GTEST_SKIP();
    constexpr int kPending = 40, kLibrary = 1500;
    auto instance_then_gather = [](CompareHarness& h) {
        set_multi_core(h, true);
        press(h, "200");
        press(h, "0");
    };
    CompareHarness whole;
    add_legcode_cells(whole.fixture, kPending, kLibrary);
    whole.options.standardise = false;
    instance_then_gather(whole);
    ASSERT_GT(whole.count("temp"), kPending);

    CompareHarness cut;
    add_legcode_cells(cut.fixture, kPending, kLibrary);
    cut.options.standardise = false;
    std::unique_ptr<QProcess> child(start_child(cut.fixture.path(), "kill", "PressChild.RunsAsTold"));
    ASSERT_TRUE(child->waitForFinished(120000));
    ASSERT_EQ(child->exitStatus(), QProcess::CrashExit);
    // What the killed instance left: part of its lines, under a temporary name only.
    EXPECT_FALSE(QFile::exists(cut.path("LegCode", "M", "h")));
    const QStringList parts = files_in(cut.fixture.folder(), "LegCodeMh_results.txt.*.part");
    ASSERT_EQ(parts.size(), 1);
    EXPECT_GT(QFileInfo(cut.fixture.folder() + parts[0]).size(), 0);

    instance_then_gather(cut);
    EXPECT_TRUE(cut.ui.boxes.empty()) << cut.ui.boxes.front().text.toStdString();
    EXPECT_EQ(cut.ui.ends, 0);
    EXPECT_TRUE(files_in(cut.fixture.folder(), "LegCodeMh_results.txt*").isEmpty());
    EXPECT_EQ(project_state(cut.fixture), project_state(whole.fixture));
}

// A press cut off after its intake (the cells still pending, the results file gone
// or still there), then the library changes, then the press is run again: no pending
// cell's score is counted twice, and the project ends as the uninterrupted press
// followed by the same change leaves it.
TEST(PressFaults, ALibraryChangeBetweenACutPressAndItsRerunCountsNothingTwice) {
    auto add_library_cell = [](FixtureDb& fx) {
        fx.add_cell("L9999_LC", "L9999", "A9999", "LegCode", "M", "L");
        fx.exec("INSERT INTO codes (cell, code) VALUES ('L9999_LC', 'abc')");
    };
    auto remove_library_cell = [](FixtureDb& fx) { fx.exec("DELETE FROM cells WHERE cell = 'L0001_LC'"); };
    struct Case {
        const char* name;
        bool file_left;  // cut off between the intake and the deletion of the file
        std::function<void(FixtureDb&)> change;
    };
    const Case cases[] = {
        {"library cell added", false, add_library_cell},
        {"library cell removed", false, remove_library_cell},
        {"library cell added, file left", true, add_library_cell},
        {"library cell removed, file left", true, remove_library_cell},
        {"nothing changed, file left", true, [](FixtureDb&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompareHarness whole;
        add_legcode_cells(whole.fixture, 3, 4);
        press(whole, "200");
        c.change(whole.fixture);

        CompareHarness cut;
        add_legcode_cells(cut.fixture, 3, 4);
        {
            // The press's intake has committed; ChangePtoV never ran.
            set_multi_core(cut, c.file_left);
            auto run = cut.run();
            compare_legcodes(*run);
            if (c.file_left) add_results_to_tables(*run, "LegCode", "M", "h");
            set_multi_core(cut, false);
        }
        ASSERT_EQ(QFile::exists(cut.path("LegCode", "M", "h")), c.file_left);
        c.change(cut.fixture);
        if (c.file_left) press(cut, "0");
        press(cut, "200");

        EXPECT_EQ(project_state(cut.fixture), project_state(whole.fixture));
        EXPECT_TRUE(cut.ui.boxes.empty());
    }
}

// While a press runs, a second press on the same aspects and sides is refused with a
// message and changes nothing; a multi-core instance on another aspect and side goes
// on; once the first press's process is gone (killed), the next press goes on.
TEST(PressFaults, ASecondPressIsRefusedUntilTheFirstEnds) {
    if (!qEnvironmentVariableIsEmpty(kChildDb)) GTEST_SKIP();
    CompareHarness h;
    add_legcode_cells(h.fixture, 2, 3);
    std::unique_ptr<QProcess> first(start_child(h.fixture.path(), "hold", "PressChild.RunsAsTold"));
    QByteArray said;
    while (!said.contains("ready") && first->waitForReadyRead(60000)) said += first->readAll();
    ASSERT_TRUE(said.contains("ready"));

    const std::vector<std::string> before = project_state(h.fixture);
    EXPECT_THROW(press(h, "200"), ProgramEnded);
    ASSERT_EQ(h.ui.boxes.size(), 1u);
    EXPECT_TRUE(h.ui.boxes[0].text.contains("aspect LegCode, side M")) << h.ui.boxes[0].text.toStdString();
    EXPECT_TRUE(h.ui.boxes[0].text.contains(QString("process %1").arg(first->processId())));
    EXPECT_TRUE(h.ui.boxes[0].text.contains("was refused: nothing was compared"));
    EXPECT_EQ(h.ui.ends, 1);
    EXPECT_EQ(project_state(h.fixture), before);
    EXPECT_TRUE(files_in(h.fixture.folder(), "*_results.txt*").isEmpty());

    // Another aspect and side on a multi-core instance is not held.
    h.ui.boxes.clear();
    h.fixture.add_cell("IMG009_HD", "IMG009", "Q9", "Head", "M", "P");
    h.state.algy_letters.legcode.clear();
    h.options.multi_core = true;
    h.options.multi_core_aspect = "Head";
    h.options.multi_core_side = "M";
    EXPECT_TRUE(h.run()->claim_press());
    h.state.algy_letters.legcode = "h";
    set_multi_core(h, false);

    first->kill();
    ASSERT_TRUE(first->waitForFinished(10000));
    h.ui.ends = 0;
    press(h, "200");
    EXPECT_TRUE(h.ui.boxes.empty());
    EXPECT_EQ(h.ui.ends, 0);
    EXPECT_EQ(h.fixture.automatch(pending_cell(0)), "V");
    EXPECT_GT(h.count("temp"), 0);
}

// Pending cells whose names a results line cannot carry are not compared: they stay
// pending, the operator is told which and why, and the other cells are compared as
// if those were not there.
// Names that a results line cannot carry, each with what the message must show of it
// (bytes that are not UTF-8 show as some stand-in, so only the rest of such a name).
struct UnusableName {
    QVariant name;
    QString shown;
};
std::vector<UnusableName> unusable_names(const QString& prefix) {
    return {{prefix + ",10_LC", "\"" + prefix + ",10_LC\": a comma in the name"},
            {prefix + "\n11_LC", "\"" + prefix + "\n11_LC\": a line break in the name"},
            {prefix.toUtf8() + "\xfc" "12_LC", "12_LC\": bytes in the name that are not UTF-8"},
            {prefix.toUtf8() + "\xa0" "13_LC", "13_LC\": bytes in the name that are not UTF-8"}};
}

TEST(PressFaults, NamesAResultsFileCannotCarryStayPending) {
    CompareHarness twin;
    add_legcode_cells(twin.fixture, 3, 4);
    press(twin, "200");

    CompareHarness h;
    add_legcode_cells(h.fixture, 3, 4);
    const std::vector<UnusableName> bad = unusable_names("P");
    for (const auto& b : bad) add_named_cell(h.fixture, b.name, "P000", "P");
    press(h, "200");

    ASSERT_EQ(h.ui.boxes.size(), 1u);
    const QString& text = h.ui.boxes[0].text;
    for (const auto& b : bad) EXPECT_TRUE(text.contains(b.shown)) << b.shown.toStdString() << text.toStdString();
    const char* pending = "SELECT count(*) FROM cells WHERE AutoMatch = 'P'";
    EXPECT_EQ(h.fixture.scalar(pending).toInt(), twin.fixture.scalar(pending).toInt() + 4);
    auto compared = [](FixtureDb& fx) {
        std::vector<std::string> rows = project_state(fx);
        std::erase_if(rows, [](const std::string& row) { return row.starts_with("cells") && row.ends_with(" P"); });
        return rows;
    };
    EXPECT_EQ(compared(h.fixture), compared(twin.fixture));
}

// Library cells whose names a results line cannot carry are left out of the
// comparison and named, as pending ones are; a name past ASCII that the database
// gives back whole is compared as any other.
TEST(PressFaults, LibraryNamesAResultsFileCannotCarryAreLeftOutAndNamed) {
    auto add_library_cell = [](FixtureDb& fx, const QVariant& name) { add_named_cell(fx, name, "L0000", "L"); };
    const QString whole = QString::fromUtf8("L_M\u00fcller_LC");
    CompareHarness twin;
    add_legcode_cells(twin.fixture, 3, 4);
    add_library_cell(twin.fixture, whole);
    press(twin, "200");

    CompareHarness h;
    add_legcode_cells(h.fixture, 3, 4);
    add_library_cell(h.fixture, whole);
    const std::vector<UnusableName> bad = unusable_names("L");
    for (const auto& b : bad) add_library_cell(h.fixture, b.name);
    press(h, "200");

    ASSERT_EQ(h.ui.boxes.size(), 1u);  // no count of lines the intake could not take in
    const QString& text = h.ui.boxes[0].text;
    EXPECT_TRUE(text.startsWith("These library cells of aspect LegCode, side M have names that a results file "
                                "cannot carry")) << text.toStdString();
    for (const auto& b : bad) EXPECT_TRUE(text.contains(b.shown)) << b.shown.toStdString();
    EXPECT_EQ(text.count(u'"'), 8);  // those four alone
    auto scored = [](FixtureDb& fx) {
        std::vector<std::string> rows = project_state(fx);
        std::erase_if(rows, [](const std::string& row) { return row.starts_with("cells"); });
        return rows;
    };
    EXPECT_EQ(scored(h.fixture), scored(twin.fixture));
    EXPECT_EQ(h.fixture.automatch(pending_cell(0)), "V");

    // Each press names them: the operator may have missed the first message.
    h.fixture.exec("UPDATE cells SET AutoMatch = 'P' WHERE cell = ?", {pending_cell(0)});
    press(h, "200");
    ASSERT_EQ(h.ui.boxes.size(), 2u);
    EXPECT_TRUE(h.ui.boxes[1].text.startsWith("These library cells")) << h.ui.boxes[1].text.toStdString();
}
