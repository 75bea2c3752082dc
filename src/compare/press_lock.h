#pragma once
// The comparison presses of one project meet in its work folder, where the results
// and list files of an aspect and side lie. A press holds one lock file per aspect and
// side it may visit ("<aspect><side>.lock"), so that a second press that would use
// the same files is refused while the first runs; multi-core instances on other
// aspects or sides lock other files and go on. The locks are advisory flock() locks
// on open files: the system drops them when the holder ends, however it ends, so a
// killed press never blocks the next one.
#include <QString>
#include <optional>
#include <vector>

namespace tavrin {

class PressLocks {
public:
    PressLocks() = default;
    ~PressLocks();
    PressLocks(const PressLocks&) = delete;
    PressLocks& operator=(const PressLocks&) = delete;

    struct Refusal {
        QString aspect_side;  // the aspect and side another press holds
        QString holder;       // what the holder wrote into its lock file (process, time); may be empty
        QString error;        // a lock file that could not be made: the system's reason
    };

    // Locks "<work folder><name>.lock" for every name, all or none. Nothing when
    // every lock was taken.
    std::optional<Refusal> claim(const QString& work_folder, const std::vector<QString>& aspect_sides);
    void release();

private:
    std::vector<int> fds_;
};

}  // namespace tavrin
