#pragma once
// The program's UI port on Qt: message boxes, the system beep, event pumping and
// leaving the event loop when the program ends.
#include "shared/ui_port.h"

namespace tavrin {

class QtUiPort : public UiPort {
public:
    void beep(unsigned kind = 0) override;
    void pump_events() override;

protected:
    MsgResult show_message(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title) override;
    // Leaves the event loop; the ProgramEnded that follows is caught at its top.
    void on_end() override;
};

}  // namespace tavrin
