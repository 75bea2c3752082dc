/*
 * Runs small /bin/sh scripts through run_and_wait and checks what it reports: the exit code and
 * the tail of standard error for a program that ran, event pumping through the UI port while it
 * waits, arguments passed without a shell, and error text when the program is missing or killed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "shared/helpers/run_and_wait.h"
#include "support/scripted_ui_port.h"

using namespace tavrin;
using tavrin::testing::ScriptedUiPort;

TEST(RunAndWait, ReturnsTheExitCodeAndTheEndOfTheErrorOutput) {
    ScriptedUiPort ui;
    // One line goes to each stream; only the stderr line appears, without its newline, and a
    // nonzero exit 3 still counts as ran().
    const RunOutcome r = run_and_wait(ui, "/bin/sh", {"-c", "echo fine; echo 'cannot open x: No space left' >&2; exit 3"});
    ASSERT_TRUE(r.ran()) << r.error.toStdString();
    EXPECT_EQ(*r.exit_code, 3);
    EXPECT_EQ(r.error_output, "cannot open x: No space left");
    // A long error output keeps its last whole lines.
    const RunOutcome longer = run_and_wait(ui, "/bin/sh", {"-c", "for i in $(seq 1 500); do echo line $i >&2; done"});
    // 500 lines overflow the 1000-character cap, so the earliest are dropped; starting with "line
    // " shows the cut falls between lines.
    EXPECT_TRUE(longer.error_output.startsWith("line ")) << longer.error_output.left(20).toStdString();
    EXPECT_TRUE(longer.error_output.endsWith("line 500"));
    EXPECT_LE(longer.error_output.size(), 1000);
}

TEST(RunAndWait, PumpsEventsWhileWaiting) {
    ScriptedUiPort ui;
    // The 0.45 s sleep leaves the wait time to pump the UI at least once.
    const RunOutcome r = run_and_wait(ui, "/bin/sh", {"-c", "sleep 0.45"});
    ASSERT_TRUE(r.ran());
    EXPECT_EQ(*r.exit_code, 0);
    EXPECT_GE(ui.pumps, 1);
}

TEST(RunAndWait, ArgumentsReachTheProgramUnsplitAndUnexpanded) {
    ScriptedUiPort ui;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // $1 is one argument holding a blank and a "$": no shell sees the argument list.
    const RunOutcome r =
        run_and_wait(ui, "/bin/sh", {"-c", "printf %s \"$1\" > out.txt", "sh", "a b;$HOME"}, dir.path());
    ASSERT_TRUE(r.ran());
    // The fourth argument is the working directory, so the script's relative out.txt lands in dir.
    QFile out(QDir(dir.path()).filePath("out.txt"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), QByteArray("a b;$HOME"));
}

TEST(RunAndWait, FailuresAreReported) {
    ScriptedUiPort ui;
    const RunOutcome missing = run_and_wait(ui, "/no/such/program", {});
    EXPECT_FALSE(missing.ran());
    EXPECT_TRUE(missing.error.contains("/no/such/program")) << missing.error.toStdString();

    // The shell kills itself, so it never exits normally; that counts as not ran() and still
    // yields an error text.
    const RunOutcome crashed = run_and_wait(ui, "/bin/sh", {"-c", "kill -SEGV $$"});
    EXPECT_FALSE(crashed.ran());
    EXPECT_FALSE(crashed.error.isEmpty());
}
