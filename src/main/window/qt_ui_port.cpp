/*
 * Maps the program's message-box choices onto QMessageBox and back. show_message runs a modal box
 * over the active window and turns the pressed standard button into a MsgResult. pump_events
 * handles waiting events and throws ProgramEnded once request_end has set the flag. Both
 * request_end and on_end ask the application's event loop to exit with code 0.
 */
#include "qt_ui_port.h"

#include <QApplication>
#include <QMessageBox>

namespace tavrin {
namespace {

// Each MsgButtons value has its own set. The Ok after the switch only covers a value outside the
// enum.
QMessageBox::StandardButtons standard_buttons(MsgButtons b) {
    switch (b) {
    case MsgButtons::Ok: return QMessageBox::Ok;
    case MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case MsgButtons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

// The first button is the default, as in the message boxes the operator knows.
QMessageBox::StandardButton default_button(MsgButtons b) {
    switch (b) {
    case MsgButtons::Ok:
    case MsgButtons::OkCancel: return QMessageBox::Ok;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel: return QMessageBox::Yes;
    case MsgButtons::RetryCancel: return QMessageBox::Retry;
    case MsgButtons::AbortRetryIgnore: return QMessageBox::Abort;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon box_icon(MsgIcon i) {
    switch (i) {
    case MsgIcon::None: return QMessageBox::NoIcon;
    case MsgIcon::Critical: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// A button not in the first switch falls to the second. For example, YesNo gives No, while
// OkCancel, RetryCancel and YesNoCancel give Cancel.
MsgResult result_of(int button, MsgButtons buttons) {
    switch (button) {
    case QMessageBox::Ok: return MsgResult::Ok;
    case QMessageBox::Cancel: return MsgResult::Cancel;
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    case QMessageBox::Retry: return MsgResult::Retry;
    case QMessageBox::Abort: return MsgResult::Abort;
    case QMessageBox::Ignore: return MsgResult::Ignore;
    default: break;
    }
    // Closed without a button: the box's escape answer.
    switch (buttons) {
    case MsgButtons::Ok: return MsgResult::Ok;
    case MsgButtons::YesNo: return MsgResult::No;
    case MsgButtons::AbortRetryIgnore: return MsgResult::Abort;
    default: return MsgResult::Cancel;
    }
}

}  // namespace

// An empty title falls back to the application's display name.
MsgResult QtUiPort::show_message(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title) {
    QMessageBox box(box_icon(icon), title.isEmpty() ? QGuiApplication::applicationDisplayName() : title, text,
                    standard_buttons(buttons), QApplication::activeWindow());
    box.setDefaultButton(default_button(buttons));
    return result_of(box.exec(), buttons);
}

// The kind is ignored: every call gives the same system beep.
void QtUiPort::beep(unsigned) { QApplication::beep(); }

void QtUiPort::pump_events() {
    QCoreApplication::processEvents();
    // Checked after the events are handled, so an end requested by one of them throws on this same
    // call.
    if (end_requested_) throw ProgramEnded{};
}

void QtUiPort::request_end() {
    end_requested_ = true;
    // exit only takes effect when control returns to the loop; the flag is what makes the next
    // pump_events throw out of a running procedure.
    QCoreApplication::exit(0);
}

void QtUiPort::on_end() { QCoreApplication::exit(0); }

}  // namespace tavrin
