#pragma once
// Ending the program cleanly when the system asks it to (SIGTERM at shutdown, SIGHUP
// at logout): the signal only leaves the event loops, and the program then ends the
// way it ends after its window is closed, applying the recorded identity merges and
// closing the project database.
#include <QObject>
#include <functional>

class QSocketNotifier;

namespace tavrin {

class UiPort;

class EndOnSignals : public QObject {
public:
    // `on_signal` runs in the event loop (never inside the signal handler) with the
    // signal's number. One instance at a time.
    explicit EndOnSignals(std::function<void(int)> on_signal);
    ~EndOnSignals() override;
    EndOnSignals(const EndOnSignals&) = delete;
    EndOnSignals& operator=(const EndOnSignals&) = delete;

private:
    void read_signal();

    std::function<void(int)> on_signal_;
    QSocketNotifier* notifier_ = nullptr;
};

// Runs the event loop until the program ends, by its own end, its window closing, or
// SIGTERM/SIGHUP; then, unless the program already ended through the UI port, ends it
// there, so that the end hook applies the recorded merges. `leave_on_signal` makes
// the running code let go (the default leaves every event loop). Returns the loop's
// exit code.
int run_until_end(UiPort& ui, std::function<void()> leave_on_signal = {});

}  // namespace tavrin
