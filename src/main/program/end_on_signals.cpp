#include "main/program/end_on_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include "shared/ui_port.h"

namespace tavrin {

namespace {

// The write end is all the handler touches: writing one byte is async-signal-safe.
int g_signal_fds[2] = {-1, -1};

extern "C" void on_termination_signal(int signal_number) {
    const unsigned char byte = static_cast<unsigned char>(signal_number);
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = ::write(g_signal_fds[0], &byte, 1);
    errno = saved;
}

void install(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal_number, &action, nullptr);
}

}  // namespace

EndOnSignals::EndOnSignals(std::function<void(int)> on_signal) : on_signal_(std::move(on_signal)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signal_fds) != 0) return;
    ::fcntl(g_signal_fds[0], F_SETFL, O_NONBLOCK);
    notifier_ = new QSocketNotifier(g_signal_fds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { read_signal(); });
    install(SIGTERM, on_termination_signal);
    install(SIGHUP, on_termination_signal);
}

EndOnSignals::~EndOnSignals() {
    install(SIGTERM, SIG_DFL);
    install(SIGHUP, SIG_DFL);
    delete notifier_;
    for (int& fd : g_signal_fds) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

void EndOnSignals::read_signal() {
    unsigned char byte = 0;
    if (::read(g_signal_fds[1], &byte, 1) == 1 && on_signal_) on_signal_(int(byte));
}

int run_until_end(UiPort& ui, std::function<void()> leave_on_signal) {
    if (!leave_on_signal) leave_on_signal = [] { QCoreApplication::exit(0); };
    EndOnSignals ending([&](int) { leave_on_signal(); });
    const int rc = QCoreApplication::exec();
    // Closing the main window, or a signal: the merges are applied here, once every
    // procedure has let go (no transaction of theirs is open any more).
    if (!ui.ended()) {
        try {
            ui.end_program();
        } catch (const ProgramEnded&) {
        }
    }
    return rc;
}

}  // namespace tavrin
