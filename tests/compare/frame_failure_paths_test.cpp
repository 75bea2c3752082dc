// The frame's failure paths through the real drivers: a step that cannot use its
// library name, and a results file that cannot be opened or finished. Each keeps its
// batch pending ("P"), tells the operator what went wrong and leaves no results file
// for a later run to take in. The failures are real ones that also hold for root.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <csignal>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include "compare/change_p_to_v.h"
#include "compare/compare_legcodes.h"
#include "compare/compare_new_style.h"
#include "compare/compare_sift_keys.h"
#include "compare_harness.h"

using namespace tavrin;
using namespace tavrin::testing;

namespace {

// While it lives, every write that would make a regular file longer fails with
// EFBIG, as on a full disk; the signal the limit raises is ignored meanwhile.
class NoFileGrowth {
public:
    NoFileGrowth() {
        getrlimit(RLIMIT_FSIZE, &old_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = old_;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoFileGrowth() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
    NoFileGrowth(const NoFileGrowth&) = delete;
    NoFileGrowth& operator=(const NoFileGrowth&) = delete;

private:
    rlimit old_{};
    void (*old_handler_)(int) = SIG_DFL;
};

// Acts at every event pump, that is while a driver's step runs.
struct PumpHookUi : ScriptedUiPort {
    std::function<void()> on_pump;
    void pump_events() override {
        ScriptedUiPort::pump_events();
        if (on_pump) on_pump();
    }
};

enum class Driver { NewStyle, KeyPoints, LegCodes };

enum class Failure {
    LibraryNameLeavesDataFolder,  // library_name set to `library_name`
    WorkFolderIsAFile,            // no file of any name can be made in it
    FolderWhereTheFileGoes,       // a folder, with a file in it, holds the results file's name
    WritesFail,                   // files cannot grow once the step has begun
};

struct FailureCase {
    const char* what;
    Driver driver;
    Failure failure;
    const char* library_name;  // LibraryNameLeavesDataFolder only
    const char* file_name;     // the results file
    std::vector<QString> batch;
    QStringList message;  // what the message names
};

void run_driver(Driver d, CompareRun& run) {
    switch (d) {
    case Driver::NewStyle: compare_new_style(run); break;
    case Driver::KeyPoints: compare_sift_keys(run); break;
    case Driver::LegCodes: compare_legcodes(run); break;
    }
}

// Regular files of a folder whose name holds "results": a finished or half-written
// results file, under its own name or any other.
QStringList results_files(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*results*")}, QDir::Files | QDir::Hidden | QDir::System);
}

}  // namespace

TEST(FrameFailurePaths, EachFailureKeepsItsBatchPendingAndSaysWhy) {
    const QString pending = QStringLiteral("stay pending (\"P\")");
    const FailureCase cases[] = {
        {"library name going up out of the data folder", Driver::NewStyle, Failure::LibraryNameLeavesDataFolder,
         "../compnew/", "HeadMc_results.txt", {"IMG001_HD"}, {"library name \"../compnew/\"", pending}},
        {"library name going up with backslashes", Driver::NewStyle, Failure::LibraryNameLeavesDataFolder,
         "compnew\\..\\..\\", "HeadMc_results.txt", {"IMG001_HD"}, {"library name \"compnew\\..\\..\\\"", pending}},
        {"library name from the root", Driver::NewStyle, Failure::LibraryNameLeavesDataFolder, "/tmp/compnew/",
         "HeadMc_results.txt", {"IMG001_HD"}, {"library name \"/tmp/compnew/\"", pending}},
        {"work folder that is a file", Driver::KeyPoints, Failure::WorkFolderIsAFile, "", "HeadMk_results.txt",
         {"IMG001_HD"}, {"HeadM.lock", "Not a directory", pending}},
        {"folder where the results file goes", Driver::LegCodes, Failure::FolderWhereTheFileGoes, "",
         "LegCodeMh_results.txt", {"IMG001_LC", "IMG004_LC"}, {"LegCodeMh_results.txt", pending}},
        {"results file that cannot be written", Driver::LegCodes, Failure::WritesFail, "", "LegCodeMh_results.txt",
         {"IMG001_LC", "IMG004_LC"}, {"LegCodeMh_results.txt", "File too large", pending}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        CompareHarness h;
        PumpHookUi ui;
        h.set_aspects({{"Head", "HD", "none", "black_stripe", "20", "False"}});
        h.state.folders.data_folder = h.fixture.folder();
        h.state.settings.library_name = QStringLiteral("compnew/");
        h.state.algy_letters.compnew_corr = "c";
        h.state.algy_letters.compsift = "k";
        h.fixture.add_cell("IMG001_LC", "IMG001", "Ab01", "LegCode", "M", "P");
        h.fixture.add_cell("IMG004_LC", "IMG004", "C4", "LegCode", "M", "P");
        h.fixture.add_cell("IMG003_LC", "IMG003", "7B", "LegCode", "M", "L");
        h.fixture.exec("INSERT INTO codes (cell, code) VALUES ('IMG001_LC', 'ab12'), ('IMG004_LC', 'b12'), "
                       "('IMG003_LC', 'xab1')");

        std::optional<NoFileGrowth> no_growth;
        switch (c.failure) {
        case Failure::LibraryNameLeavesDataFolder: h.state.settings.library_name = c.library_name; break;
        case Failure::WorkFolderIsAFile: {
            QFile blocker(h.fixture.folder() + "work");
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
            h.options.work_folder = h.fixture.folder() + "work/";
            break;
        }
        case Failure::FolderWhereTheFileGoes: {
            const QString in_the_way = h.fixture.folder() + c.file_name;
            ASSERT_TRUE(QDir().mkpath(in_the_way));
            QFile inside(in_the_way + "/kept");
            ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
            break;
        }
        case Failure::WritesFail:
            ui.on_pump = [&no_growth] {
                if (!no_growth) no_growth.emplace();
            };
            break;
        }

        CompareRun run(h.state, ui, h.progress, h.fixture.db(), h.queries, h.options);
        run_driver(c.driver, run);
        no_growth.reset();
        if (c.failure == Failure::WritesFail) {
            ASSERT_GT(ui.pumps, 0);  // the limit was on during the step
        }

        ASSERT_EQ(ui.boxes.size(), 1u);
        for (const QString& part : c.message)
            EXPECT_TRUE(ui.boxes[0].text.contains(part)) << part.toStdString() << " not in: "
                                                          << ui.boxes[0].text.toStdString();
        EXPECT_EQ(ui.ends, 0);
        EXPECT_TRUE(results_files(h.options.work_folder).isEmpty());
        EXPECT_EQ(h.count("temp"), 0);

        EXPECT_EQ(change_p_to_v(run), 0);
        for (const QString& cell : c.batch) EXPECT_EQ(h.fixture.automatch(cell), QStringLiteral("P")) << cell.toStdString();
    }
}
