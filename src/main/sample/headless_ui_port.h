#pragma once
// The UI port of the sample's tools, which nobody watches: any message box they would
// show is a failure, kept to name in the error; questions are answered "no" so that
// nothing proceeds on a guess.
#include "shared/ui_port.h"

namespace tavrin::sample {

class HeadlessUiPort final : public UiPort {
public:
    void beep(unsigned) override {}
    void pump_events() override {}
    QString last_message;

protected:
    MsgResult show_message(const QString& text, MsgButtons buttons, MsgIcon, const QString&) override {
        last_message = text;
        switch (buttons) {
        case MsgButtons::YesNo:
        case MsgButtons::YesNoCancel: return MsgResult::No;
        case MsgButtons::OkCancel:
        case MsgButtons::RetryCancel: return MsgResult::Cancel;
        case MsgButtons::AbortRetryIgnore: return MsgResult::Abort;
        case MsgButtons::Ok: break;
        }
        return MsgResult::Ok;
    }
};

}  // namespace tavrin::sample
