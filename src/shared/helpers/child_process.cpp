/*
 * Starts an outside program with posix_spawnp, its input read from /dev/null and its error output
 * sent into an in-memory file, and keeps its pid, a process descriptor where the kernel offers
 * one, and its end status. start() comes first; wait() reaps the child and records the status that
 * crashed(), exit_code() and crash_text() read, while error_output() reads the in-memory file.
 * wait_for_any() only sleeps until a child could be reaped, by poll() on the descriptors or in
 * short naps without them.
 */
#include "child_process.h"

#include <QElapsedTimer>
#include <cerrno>
#include <csignal>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tavrin {

namespace {

// A spawn's file actions, released however the start ends.
struct SpawnActions {
    posix_spawn_file_actions_t actions;
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
};

}  // namespace

// Killing and then waiting with no limit reaps the child, so an ended process is never left
// unreaped behind the object.
ChildProcess::~ChildProcess() {
    if (running()) {
        kill();
        wait(-1);
    }
    forget_handle();
    if (errors_ >= 0) ::close(errors_);
}

void ChildProcess::forget_handle() {
    if (handle_ >= 0) ::close(handle_);
    handle_ = -1;
}

namespace {

// What is left of a program's error output after its tail: the whole of it when short.
constexpr off_t kErrorTail = 1000;

}  // namespace

QString ChildProcess::start(const QString& program, const QStringList& arguments, const QString& working_directory) {
    const QByteArray path = program.toLocal8Bit();
    // argv holds pointers into these byte arrays, so they must stay alive and unchanged until
    // posix_spawnp has run; the program path doubles as argv[0].
    std::vector<QByteArray> words{path};
    for (const QString& a : arguments) words.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    SpawnActions spawn;
    // The child's fd 0 is /dev/null, so a program that reads input sees end of file.
    posix_spawn_file_actions_addopen(&spawn.actions, 0, "/dev/null", O_RDONLY, 0);
    if (errors_ >= 0) ::close(errors_);
    // A fresh in-memory file per start, so error_output() shows only this run; if memfd_create
    // fails, errors_ stays -1, no dup2 is added and the child writes its errors to ours.
    errors_ = ::memfd_create("child-errors", MFD_CLOEXEC);
    if (errors_ >= 0) posix_spawn_file_actions_adddup2(&spawn.actions, errors_, 2);
    const QByteArray folder = working_directory.toLocal8Bit();
    if (!working_directory.isEmpty()) posix_spawn_file_actions_addchdir_np(&spawn.actions, folder.constData());

    pid_t pid = -1;
    const int error = posix_spawnp(&pid, path.constData(), &spawn.actions, nullptr, argv.data(), environ);
    if (error != 0) return QStringLiteral("Cannot start \"%1\": %2").arg(program, QString::fromLocal8Bit(std::strerror(error)));
    forget_handle();
    pid_ = pid;
    ended_ = false;
    status_ = 0;
#ifdef SYS_pidfd_open
    // Without it (an older kernel) waiting looks every millisecond instead.
    handle_ = int(::syscall(SYS_pidfd_open, pid, 0));  // closed on exec: no other child inherits it
#endif
    return {};
}

// Without a limit, waitpid blocks; with one, it only looks, and wait_for_any sleeps for the time
// left before the next look. For example, ms = 100 with 30 ms gone sleeps up to 70 ms.
bool ChildProcess::wait(int ms) {
    if (pid_ <= 0 || ended_) return true;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid_, &status, ms < 0 ? 0 : WNOHANG);
        if (r == pid_) {
            status_ = status;
            ended_ = true;
            forget_handle();
            return true;
        }
        if (r < 0 && errno != EINTR) {  // not our child any more: nothing to wait for
            status_ = 0;
            ended_ = true;
            forget_handle();
            return true;
        }
        if (ms >= 0 && waited.elapsed() >= ms) return false;
        if (r == 0) wait_for_any({this}, ms < 0 ? -1 : int(ms - waited.elapsed()));
    }
}

void ChildProcess::wait_for_any(const std::vector<ChildProcess*>& children, int ms) {
    std::vector<pollfd> handles;
    for (const ChildProcess* c : children) {
        if (!c->running()) return;  // ended, or never started: nothing to wait for
        if (c->handle_ < 0) {
            // Without a descriptor this naps at most 1 ms (0 ms when ms is 0) and returns, and
            // wait()'s loop looks again.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms < 0 ? 1 : ms, 1)));
            return;
        }
        handles.push_back({c->handle_, POLLIN, 0});
    }
    if (handles.empty()) return;
    ::poll(handles.data(), handles.size(), ms);
}

void ChildProcess::kill() {
    if (running()) ::kill(pid_, SIGKILL);
}

bool ChildProcess::crashed() const { return ended_ && WIFSIGNALED(status_); }

int ChildProcess::exit_code() const { return ended_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }

QString ChildProcess::crash_text() const {
    return crashed() ? QStringLiteral("ended by signal %1 (%2)").arg(WTERMSIG(status_)).arg(QString::fromLocal8Bit(strsignal(WTERMSIG(status_))))
                     : QString();
}

QString ChildProcess::error_output() const {
    if (errors_ < 0) return {};
    struct stat st{};
    if (::fstat(errors_, &st) != 0 || st.st_size == 0) return {};
    // Reads at most the last kErrorTail bytes: with 2,500 bytes written, `from` is 1,500, 1,000
    // bytes are read, and the text then starts after their first line end.
    const off_t from = std::max<off_t>(0, st.st_size - kErrorTail);
    QByteArray text(qsizetype(st.st_size - from), Qt::Uninitialized);
    const ssize_t n = ::pread(errors_, text.data(), size_t(text.size()), from);
    if (n <= 0) return {};
    text.truncate(qsizetype(n));
    // A tail cut inside a line starts at the next one.
    if (from > 0 && text.contains('\n')) text = text.mid(text.indexOf('\n') + 1);
    return QString::fromLocal8Bit(text).trimmed();
}

}  // namespace tavrin
