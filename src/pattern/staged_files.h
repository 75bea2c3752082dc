#pragma once
// The new files of one save, put in place all together or not at all.
#include <QString>
#include <string>
#include <vector>
#include "shared/numeric_types.h"

namespace tavrin {

// Each new file is made whole beside its place under "<name>.part". Putting them in
// place first syncs them all (one journal commit then serves them all), keeps every
// old file under a second name, then renames the new ones over their places and syncs
// the folders: when a rename fails part way, those
// already renamed get their old files back, so the set is the old one or the new one,
// never a mix. The old files are let go only once the new set is on the disk. An
// object that goes before its set is in place puts the old files back and removes
// what it staged. Each call gives empty on success, else a message that names the file.
//
// A kept old file is removed only once it stands under its own name again: when it
// cannot be put back, it stays under its kept name and the message says so and which
// files of the set are the new ones.
class StagedFiles {
public:
    StagedFiles() = default;
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;
    ~StagedFiles();

    QString write(const QString& path, const std::vector<const std::vector<Byte>*>& parts);
    QString write(const QString& path, const std::vector<Byte>& bytes) { return write(path, {&bytes}); }
    // `from` (a finished file elsewhere) becomes the new file for `path`.
    QString move(const QString& from, const QString& path);
    // `path` is about to be replaced in place by a writer of its own (whole and synced):
    // its old file is kept so that the set can still go back to it.
    QString replaced_in_place(const QString& path);
    // Renames each staged file over its place, in the order they were staged. On
    // failure it rolls back, and the message also says what could not be put back.
    QString put_in_place();

    static QString staging_name(const QString& path);
    // Where an old file waits while its set is put in place. A cell name never holds
    // "..", so this is never the name of another cell's file.
    static QString kept_name(const QString& path);

private:
    struct Entry {
        std::string path;
        bool staged = true;  // false: replaced in place by its own writer
        bool kept = false;   // the old file waits under kept_name
        bool placed = false;  // the file under `path` may be the new one
    };
    enum class State { staging, in_place, rolled_back };
    QString keep_old(Entry& entry);
    QString put_back(Entry& entry);
    QString sync_folders() const;
    QString failed(const QString& error);
    // Puts the old files back, once: a failed put_in_place is not rolled back again by
    // the destructor. Empty when the old set stands whole again, else what is new and
    // where its old file is kept.
    QString roll_back();

    std::vector<Entry> entries_;
    State state_ = State::staging;
};

}  // namespace tavrin
