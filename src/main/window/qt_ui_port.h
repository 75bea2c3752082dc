#pragma once
// The program's UI port on Qt: message boxes, the system beep, event pumping and
// leaving the event loop when the program ends.
#include "shared/ui_port.h"

namespace tavrin {

class QtUiPort : public UiPort {
public:
    void beep(unsigned kind = 0) override;
    // Handles waiting events; once an end was requested, lets go of the running
    // procedure by throwing ProgramEnded (the merges are applied after the loop).
    void pump_events() override;
    // The system asked the program to end: every event loop is left.
    void request_end();

private:
    bool end_requested_ = false;

protected:
    MsgResult show_message(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title) override;
    // Leaves the event loop; the ProgramEnded that follows is caught at its top.
    void on_end() override;
};

}  // namespace tavrin
