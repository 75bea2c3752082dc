/*
 * Checks QtUiPort against real Qt message boxes and the application event loop. answer shows one
 * box through the port and lets a zero-delay timer act once the box's modal loop is running. The
 * timer reads the box's buttons, icon, text, title and default button into Seen, then presses a
 * button or rejects the box. The second test checks that pump_events runs queued events. It also
 * checks that end_program, called from a timer inside exec, runs the end hook once and stops exec
 * with code 0.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include "main/window/qt_ui_port.h"

using namespace tavrin;

namespace {

// Reuses a QApplication that already exists and creates one only when none does; argc and argv are
// static because QApplication keeps referring to them for its whole life.
QApplication& app() {
    static int argc = 1;
    static char name[] = "main_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!a) a = new QApplication(argc, argv);
    return *a;
}

struct Seen {
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text, title;
    QMessageBox::StandardButton default_button = QMessageBox::NoButton;
};

// Shows a box through the port and presses `press` (or closes it with Escape).
MsgResult answer(MsgButtons buttons, MsgIcon icon, QMessageBox::StandardButton press, Seen& seen) {
    app();
    // Queued before message() is called, so it only runs once the box's own event loop processes
    // events and the box is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = {box->standardButtons(), box->icon(), box->text(), box->windowTitle(),
                box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton};
        // Pressing NoButton means closing the box as Escape does, through reject.
        if (press == QMessageBox::NoButton) box->reject();
        else box->button(press)->click();
    });
    QtUiPort ui;
    return ui.message("Delete it?", buttons, icon, "Sorvanta V1.21");
}

}  // namespace

TEST(QtUiPort, ButtonsIconsAndAnswers) {
    struct Case {
        MsgButtons buttons;
        MsgIcon icon;
        QMessageBox::StandardButtons shown;
        QMessageBox::Icon shown_icon;
        QMessageBox::StandardButton default_button;
        QMessageBox::StandardButton press;
        MsgResult result;
    };
    // In every row, the expected default button is the first button of its set.
    const std::vector<Case> cases = {
        {MsgButtons::Ok, MsgIcon::None, QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok,
         MsgResult::Ok},
        {MsgButtons::OkCancel, MsgIcon::Exclamation, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Warning,
         QMessageBox::Ok, QMessageBox::Cancel, MsgResult::Cancel},
        {MsgButtons::YesNo, MsgIcon::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
         QMessageBox::Yes, QMessageBox::No, MsgResult::No},
        {MsgButtons::YesNoCancel, MsgIcon::Critical, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::Critical, QMessageBox::Yes, QMessageBox::Yes, MsgResult::Yes},
        {MsgButtons::RetryCancel, MsgIcon::Information, QMessageBox::Retry | QMessageBox::Cancel,
         QMessageBox::Information, QMessageBox::Retry, QMessageBox::Retry, MsgResult::Retry},
        {MsgButtons::AbortRetryIgnore, MsgIcon::Critical, QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore,
         QMessageBox::Critical, QMessageBox::Abort, QMessageBox::Ignore, MsgResult::Ignore},
        // Escape on a box with Cancel answers Cancel.
        {MsgButtons::YesNoCancel, MsgIcon::None, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::NoIcon, QMessageBox::Yes, QMessageBox::NoButton, MsgResult::Cancel},
    };
    for (const Case& c : cases) {
        Seen seen;
        // The button set is streamed with each failure so the failing row can be found.
        EXPECT_EQ(answer(c.buttons, c.icon, c.press, seen), c.result) << int(c.buttons);
        EXPECT_EQ(seen.buttons, c.shown) << int(c.buttons);
        EXPECT_EQ(seen.icon, c.shown_icon) << int(c.buttons);
        EXPECT_EQ(seen.default_button, c.default_button) << int(c.buttons);
        EXPECT_EQ(seen.text, "Delete it?");
        EXPECT_EQ(seen.title, "Sorvanta V1.21");
    }
}

TEST(QtUiPort, PumpsEventsAndEndsTheEventLoop) {
    app();
    QtUiPort ui;
    bool ran = false;
    // This zero-delay timer fires only if pump_events processes pending events.
    QTimer::singleShot(0, [&] { ran = true; });
    ui.pump_events();
    EXPECT_TRUE(ran);

    int merges_applied = 0;
    ui.set_end_hook([&] { ++merges_applied; });
    // Starts at -1, so the check below fails unless exec actually returns 0.
    int exit_code = -1;
    QTimer::singleShot(0, [&] {
        // ProgramEnded is caught inside the timer, so the exception does not pass out through Qt's
        // event dispatch.
        try {
            ui.end_program();
        } catch (const ProgramEnded&) {
        }
    });
    exit_code = QCoreApplication::exec();
    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(merges_applied, 1);
    EXPECT_TRUE(ui.ended());
}
