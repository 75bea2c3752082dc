#pragma once
// The one small interface through which the program shows message boxes, beeps, lets
// the window system handle waiting events and ends itself. The real port uses Qt;
// tests use ScriptedUiPort, which answers boxes from a script and records calls.
#include <QString>
#include <functional>
#include <stdexcept>

namespace tavrin {

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgResult { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

// Thrown by UiPort::end_program after the end hook has run; the event loop's top
// catches it and leaves. Nothing between the call and that catch runs.
struct ProgramEnded : std::exception {
    const char* what() const noexcept override { return "program ended"; }
};

class UiPort {
public:
    virtual ~UiPort() = default;

    MsgResult message(const QString& text, MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None,
                      const QString& title = {}) {
        return show_message(text, buttons, icon, title);
    }
    // One system beep; `kind` follows the system's beep kinds (0x40 information).
    virtual void beep(unsigned kind = 0) = 0;
    virtual void pump_events() = 0;

    // Runs the end hook (which applies pending identity merges), records the end and
    // throws ProgramEnded. Never returns.
    [[noreturn]] void end_program() {
        if (end_hook_ && !in_end_hook_) {  // a hook that itself ends the program runs once
            in_end_hook_ = true;
            try {
                end_hook_();
            } catch (...) {
                in_end_hook_ = false;
                throw;
            }
            in_end_hook_ = false;
        }
        ended_ = true;
        on_end();
        throw ProgramEnded{};
    }
    bool ended() const { return ended_; }

    // What must happen on every path that ends the program (applying merges).
    void set_end_hook(std::function<void()> hook) { end_hook_ = std::move(hook); }

protected:
    virtual MsgResult show_message(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title) = 0;
    virtual void on_end() {}

private:
    std::function<void()> end_hook_;
    bool ended_ = false;
    bool in_end_hook_ = false;
};

}  // namespace tavrin
