#pragma once
// What a test's own process does to the files of one folder, in order: which files and
// folders it syncs and what it renames. While a FileCallLog lives, every fsync(),
// fdatasync() and rename() on a path under its folder is recorded as
//   "sync <name>" (a folder: "sync <name>/", the folder itself "sync ./") and
//   "rename <from> <to>",
// names relative to the folder (a file elsewhere by its whole path). A power cut
// cannot be staged in a test; the order of these calls is what decides what it would
// leave. It can also make the renames of chosen files fail, as a full or failing disk
// would, and refuse to set the mode of its files, as a file system without modes
// does (fchmod() is not recorded). It works by standing in for those calls in the
// test program, like DiskSpaceLimit.
#include <QString>
#include <QStringList>
#include <cerrno>

namespace tavrin::testing {

class FileCallLog {
public:
    explicit FileCallLog(const QString& folder);
    ~FileCallLog();
    FileCallLog(const FileCallLog&) = delete;
    FileCallLog& operator=(const FileCallLog&) = delete;

    static constexpr int kEvery = -1;
    // The renames of the file `from` (under the folder) fail with `error`: every one,
    // or the first `times`. Several files may fail so, each in its own way.
    void fail_renames_of(const QString& from, int error = EIO, int times = kEvery);
    // Every fchmod() of a file under the folder fails with `error`.
    void refuse_modes(int error);
    // The test's own mark between the calls, e.g. when the database is written.
    void note(const QString& text);
    QStringList calls() const;
};

}  // namespace tavrin::testing
