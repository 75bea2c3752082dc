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

// One aspect and side a press may visit; its lock file is "<aspect><side>.lock".
struct PressSide {
    QString aspect;
    QString side;
    QString lock_name() const { return aspect + side; }
};

class PressLocks {
public:
    PressLocks() = default;
    ~PressLocks();
    PressLocks(const PressLocks&) = delete;
    PressLocks& operator=(const PressLocks&) = delete;

    struct Refusal {
        PressSide side;     // the aspect and side that could not be locked
        QString holder;     // what the holder wrote into its lock file (process, time); may be empty
        QString lock_path;  // its lock file
        QString error;      // the system's reason when the lock file could not be made; empty when
                            // another press holds it
        bool held_elsewhere() const { return error.isEmpty(); }
    };

    // Locks "<work folder><aspect><side>.lock" for every side, all or none. Nothing
    // when every lock was taken.
    std::optional<Refusal> claim(const QString& work_folder, const std::vector<PressSide>& sides);
    void release();
    // The aspects and sides locked by the last claim that took them all.
    const std::vector<PressSide>& held() const { return held_; }

private:
    std::vector<int> fds_;
    std::vector<PressSide> held_;
};

}  // namespace tavrin
