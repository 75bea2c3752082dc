#pragma once
// A UiPort for tests: answers message boxes from a queue (Ok/first button when the
// queue is empty), and records every box, beep, event pump and program end.
#include <deque>
#include <vector>
#include "shared/ui_port.h"

namespace tavrin::testing {

class ScriptedUiPort : public UiPort {
public:
    struct Box {
        QString text;
        MsgButtons buttons;
        MsgIcon icon;
        QString title;
    };

    std::deque<MsgResult> answers;
    std::vector<Box> boxes;
    std::vector<unsigned> beeps;
    int pumps = 0;
    int ends = 0;

    void beep(unsigned kind) override { beeps.push_back(kind); }
    void pump_events() override { ++pumps; }

protected:
    MsgResult show_message(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title) override {
        boxes.push_back({text, buttons, icon, title});
        if (!answers.empty()) {
            MsgResult r = answers.front();
            answers.pop_front();
            return r;
        }
        switch (buttons) {
        case MsgButtons::YesNo:
        case MsgButtons::YesNoCancel: return MsgResult::Yes;
        case MsgButtons::RetryCancel: return MsgResult::Retry;
        case MsgButtons::AbortRetryIgnore: return MsgResult::Abort;
        default: return MsgResult::Ok;
        }
    }
    void on_end() override { ++ends; }
};

}  // namespace tavrin::testing
