/*
 * Checks ScriptedUiPort: end_program runs the end hook and then throws ProgramEnded, and message()
 * returns the scripted answers first, then defaults.
 */
#include <gtest/gtest.h>
#include "support/scripted_ui_port.h"

using namespace tavrin;
using tavrin::testing::ScriptedUiPort;

TEST(UiPort, EndProgramRunsHookThenThrows) {
    ScriptedUiPort ui;
    int applied = 0;
    ui.set_end_hook([&] { ++applied; });
    EXPECT_THROW(ui.end_program(), ProgramEnded);
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(ui.ended());
    EXPECT_EQ(ui.ends, 1);
    // Ending again applies the hook again: applying merges is idempotent by design.
    EXPECT_THROW(ui.end_program(), ProgramEnded);
    EXPECT_EQ(applied, 2);
}

TEST(UiPort, HookThatEndsTheProgramDoesNotRecurse) {
    ScriptedUiPort ui;
    int applied = 0;
    // The hook's own end_program call throws without running the hook again, so applied stays at
    // 1.
    ui.set_end_hook([&] { ++applied; ui.end_program(); });
    EXPECT_THROW(ui.end_program(), ProgramEnded);
    EXPECT_EQ(applied, 1);
}

TEST(UiPort, ScriptedAnswersInOrderThenDefaults) {
    ScriptedUiPort ui;
    ui.answers = {MsgResult::Cancel};
    EXPECT_EQ(ui.message("a", MsgButtons::OkCancel), MsgResult::Cancel);
    // Once the answers are used up, OkCancel defaults to Ok and YesNo to Yes.
    EXPECT_EQ(ui.message("b", MsgButtons::OkCancel), MsgResult::Ok);
    EXPECT_EQ(ui.message("c", MsgButtons::YesNo), MsgResult::Yes);
    // Every message is recorded in order, whether it was answered from the script or by default.
    ASSERT_EQ(ui.boxes.size(), 3u);
    EXPECT_EQ(ui.boxes[1].text, "b");
}
