// What a press does as it locks its aspects and sides: it deletes the temporary
// results files that cut-off presses (and the outside programs they left running)
// left there, and when it is refused it says so in words the operator knows, on a
// progress bar that does not stand full.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <unistd.h>
#include "compare/change_p_to_v.h"
#include "compare/compare_legcodes.h"
#include "compare/compare_old_style.h"
#include "compare_harness.h"

using namespace tavrin;
using namespace tavrin::testing;

namespace {

void touch(const QString& path, const QByteArray& text = "HeadM,FlankL,0.5\r\n") {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

std::set<QString> files_of(const QString& folder) {
    const QStringList names = QDir(folder).entryList({"*_results.txt*"}, QDir::Files);
    return {names.begin(), names.end()};
}

// A press of every driver that this project has letters for.
void press(CompareHarness& h) {
    auto run = h.run();
    compare_old_style(*run, QStringLiteral("/nonexistent/pairscanx"));
    compare_legcodes(*run);
    change_p_to_v(*run);
}

// An open lock file that another press holds, with what that press wrote into it.
class HeldLock {
public:
    HeldLock(const QString& path, const QByteArray& holder) {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0)
            locked_ = ::write(fd_, holder.constData(), size_t(holder.size())) == holder.size();
    }
    ~HeldLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool locked() const { return locked_; }

private:
    int fd_ = -1;
    bool locked_ = false;
};

}  // namespace

// Leftovers of a pairscanx that a killed press left running, and of presses cut off
// while they wrote: the next press that locks their aspect and side deletes them,
// though it has no pending cell there; those of an aspect and side that another
// press holds (or that a multi-core instance does not lock) stay.
TEST(PressClaim, APressDeletesTheLeftoversOfEveryAspectAndSideItHolds) {
    const std::set<QString> leftovers = {
        "HeadMp_results.txt.4194301.part", "FlankLp_results.txt.4194301.part",
        "FlankLp_results.txt.4194301.part.2.part",  // one run of pairscanx side by side
        "FlankRp_results.txt.77.part", "LegCodeMh_results.txt.4194301.part"};
    // Never a press's to delete here: a whole results file waiting for the run with
    // batch size 0, and names that only look alike.
    const std::set<QString> others = {"HeadMp_results.txt", "HeadMp_results.txt.notes.part",
                                      "HeadMLp_results.txt.4194301.part", "HeadMq_results.txt.4194301.part"};
    const struct {
        const char* name;
        bool multi_core;          // a multi-core instance on Flank L
        const char* held;         // an aspect and side another press holds
        bool refused;
        std::set<QString> gone;
    } cases[] = {
        {"a press of every aspect and side", false, nullptr, false,
         {"HeadMp_results.txt.4194301.part", "FlankLp_results.txt.4194301.part",
          "FlankLp_results.txt.4194301.part.2.part", "FlankRp_results.txt.77.part",
          "LegCodeMh_results.txt.4194301.part"}},
        {"a multi-core instance beside one on Head M", true, "HeadM", false,
         {"FlankLp_results.txt.4194301.part", "FlankLp_results.txt.4194301.part.2.part"}},
        {"a press refused: another holds Head M", false, "HeadM", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompareHarness h;
        h.state.algy_letters.pairscan = "p";
        h.options.batch_size_text = "200";
        h.options.multi_core = c.multi_core;
        h.options.multi_core_aspect = "Flank";
        h.options.multi_core_side = "L";
        // No pending cell anywhere: the leftovers go all the same.
        h.fixture.exec("UPDATE cells SET AutoMatch = 'L' WHERE AutoMatch = 'P'");
        const QString folder = h.options.work_folder;
        for (const QString& name : leftovers) touch(folder + name);
        for (const QString& name : others) touch(folder + name);
        std::unique_ptr<HeldLock> other;
        if (c.held) {
            other = std::make_unique<HeldLock>(folder + c.held + ".lock", "process 12, since 2026-12-15 04:00:00\n");
            ASSERT_TRUE(other->locked());
        }

        if (c.refused)
            EXPECT_THROW(press(h), ProgramEnded);
        else
            EXPECT_NO_THROW(press(h));

        std::set<QString> expected;
        for (const QString& name : leftovers)
            if (!c.gone.contains(name)) expected.insert(name);
        expected.insert(others.begin(), others.end());
        EXPECT_EQ(files_of(folder), expected);
        EXPECT_EQ(h.ui.ends, c.refused ? 1 : 0);
    }
}

// The refusal of a press: the message (the system's reason at its end, the aspect and
// side as the operator names them), the caption over an empty bar behind it, and the
// reason the title gives when the program goes on.
TEST(PressClaim, ARefusedPressSaysWhyOverAnEmptyBar) {
    const struct {
        const char* name;
        const char* batch_size;
        bool lock_file_is_folder;  // the lock file cannot be made
        const char* holder;        // what the press holding Back M wrote into its lock file
        const char* message;
        const char* caption;
        const char* reason;
        int ends;
    } cases[] = {
        {"lock file cannot be made", "200", true, nullptr,
         "The lock file %1BackM.lock of the comparison on aspect Back, side M cannot be made, so nothing was "
         "compared and the pending cells stay pending (\"P\"). Reason: Is a directory.",
         "comparison not started: its lock file cannot be made", "its lock file BackM.lock could not be made", 0},
        {"another press holds the side", "200", false, "process 12, since 2026-12-15 04:00:00\n",
         "Another comparison is running on aspect Back, side M of this project (process 12, since 2026-12-15 "
         "04:00:00). This press would use the same results files and was refused: nothing was compared. Start the "
         "program again when the other comparison has finished.",
         "comparison refused: another one is running on aspect Back, side M", "", 1},
        {"another press that wrote nothing into its lock file", "200", false, "",
         "Another comparison is running on aspect Back, side M of this project (another program instance). This "
         "press would use the same results files and was refused: nothing was compared. Start the program again "
         "when the other comparison has finished.",
         "comparison refused: another one is running on aspect Back, side M", "", 1},
        // Told before anything is locked: another press holding the side does not end
        // the program of an operator who can mend the box.
        {"batch size is no number", "20 0", false, "process 12, since 2026-12-15 04:00:00\n",
         "The batch size \"20 0\" is not a whole number from 0 to 200; nothing was compared.",
         "comparison not started: the batch size is not a whole number",
         "the batch size is not a whole number from 0 to 200", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompareHarness h;
        h.set_aspects({{"Back", "BK", "none", "black_stripe", "20", "False"}});
        h.state.algy_letters.legcode.clear();
        h.options.batch_size_text = c.batch_size;
        const QString folder = h.options.work_folder;
        std::unique_ptr<HeldLock> other;
        if (c.lock_file_is_folder) {
            ASSERT_TRUE(QDir(folder).mkdir("BackM.lock"));
        }
        if (c.holder) {
            other = std::make_unique<HeldLock>(folder + "BackM.lock", c.holder);
            ASSERT_TRUE(other->locked());
        }
        h.progress.fractions = {1.0};  // as the window stands before any comparison

        auto run = h.run();
        if (c.ends)
            EXPECT_THROW(run->claim_press(), ProgramEnded);
        else
            EXPECT_FALSE(run->claim_press());
        EXPECT_FALSE(run->claim_press());  // and every later driver of the press
        EXPECT_EQ(run->not_run_reason(), c.reason);

        ASSERT_EQ(h.ui.boxes.size(), 1u);
        EXPECT_EQ(h.ui.boxes[0].text, QString(c.message).replace("%1", folder));
        EXPECT_EQ(h.ui.ends, c.ends);
        ASSERT_FALSE(h.progress.captions.empty());
        EXPECT_EQ(h.progress.captions.back(), c.caption);
        EXPECT_EQ(h.progress.fractions.back(), 0.0);
    }
}
