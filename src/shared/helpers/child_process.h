#pragma once
// One outside program started without a shell. It is spawned (the child does not copy
// our address space before it loads the program), so a start costs the same however
// much memory the workbench holds; running many short programs side by side depends
// on that. Its output goes to ours, its input is empty; what it writes to its error
// output is kept as well (in memory), so that a failure can be told with the program's
// own reason. A child still running when
// the object goes is killed and reaped. Waiting sleeps until the child ends (on a
// process descriptor, where the system has them), so a run's end is seen at once.
#include <QString>
#include <QStringList>
#include <sys/types.h>
#include <vector>

namespace tavrin {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // `program` is a path or a name found on PATH. Empty when started, otherwise why
    // it could not be. An empty `working_directory` keeps the current one.
    QString start(const QString& program, const QStringList& arguments, const QString& working_directory = {});

    // True once the program has ended; waits up to `ms` milliseconds for that (0: only
    // looks, -1: as long as it takes).
    bool wait(int ms);
    // Waits up to `ms` milliseconds until one of `children` has ended (or at once when
    // one already has); it does not reap them: wait(0) on each tells which.
    static void wait_for_any(const std::vector<ChildProcess*>& children, int ms);
    void kill();

    bool running() const { return pid_ > 0 && !ended_; }
    // After it ended: whether a signal ended it, and its exit code otherwise.
    bool crashed() const;
    int exit_code() const;
    QString crash_text() const;
    // The last lines the program wrote to its error output (at most about 1,000
    // characters), trimmed; empty when it wrote none.
    QString error_output() const;

private:
    void forget_handle();

    pid_t pid_ = -1;
    int handle_ = -1;  // a descriptor that becomes readable when the child ends; -1: none
    int errors_ = -1;  // an in-memory file holding the child's error output; -1: none
    int status_ = 0;
    bool ended_ = false;
};

}  // namespace tavrin
