#include "staged_files.h"

#include <QFile>
#include <QStringList>
#include <cerrno>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include "file_io.h"
#include "shared/helpers/write_all.h"

namespace tavrin {

namespace {

std::string native(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString shown(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
QString reason(int error) { return QString::fromLocal8Bit(system_reason(error).c_str()); }
std::string staging(const std::string& path) { return path + ".part"; }
std::string kept(const std::string& path) { return path + "..old"; }

// Whether both names lead to one file (the names themselves, links not followed).
bool one_file(const std::string& a, const std::string& b) {
    struct stat x {}, y {};
    return ::lstat(a.c_str(), &x) == 0 && ::lstat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

}  // namespace

QString StagedFiles::staging_name(const QString& path) { return path + QStringLiteral(".part"); }
QString StagedFiles::kept_name(const QString& path) { return path + QStringLiteral("..old"); }

StagedFiles::~StagedFiles() {
    // Nobody is told here what could not be put back; it stays under its kept name.
    [[maybe_unused]] const QString left = roll_back();
    for (const Entry& e : entries_)
        if (e.staged && !e.placed) ::unlink(staging(e.path).c_str());
}

QString StagedFiles::write(const QString& path, const std::vector<const std::vector<Byte>*>& parts) {
    entries_.push_back({native(path)});
    std::vector<std::string_view> views;
    for (const auto* part : parts) views.emplace_back(reinterpret_cast<const char*>(part->data()), part->size());
    // Synced with the others in put_in_place: the disk starts on it meanwhile.
    if (const int error = write_new_file(staging(entries_.back().path), views, Sync::started))
        return QStringLiteral("Cannot write %1: %2").arg(path, reason(error));
    return {};
}

QString StagedFiles::move(const QString& from, const QString& path) {
    entries_.push_back({native(path)});
    if (QString e = move_file_into_place(from, staging_name(path)); !e.isEmpty()) return e;
    start_writing(staging(entries_.back().path));  // synced with the others in put_in_place
    return {};
}

QString StagedFiles::replaced_in_place(const QString& path) {
    entries_.push_back({native(path), false});
    Entry& e = entries_.back();
    if (QString error = keep_old(e); !error.isEmpty()) return error;
    e.placed = true;  // from here on the file there may be the new one
    return {};
}

QString StagedFiles::keep_old(Entry& e) {
    const std::string k = kept(e.path);
    ::unlink(k.c_str());  // left by a save that was cut off
    struct stat info {};
    if (::lstat(e.path.c_str(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)))
        return {};  // nothing to keep (a folder there makes the save fail with its own reason)
    // A second name for the old file costs no copy; a file system without hard links
    // gets a copy instead.
    if (::link(e.path.c_str(), k.c_str()) == 0) {
        e.kept = true;
        return {};
    }
    std::vector<Byte> bytes;
    QString error;
    if (!read_file_bytes(shown(e.path), bytes, error))
        return QStringLiteral("Cannot keep the old file %1: %2").arg(shown(e.path), error);
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (const int code = write_new_file(k, std::span(&view, 1), Sync::none))
        return QStringLiteral("Cannot keep the old file %1: %2").arg(shown(e.path), reason(code));
    e.kept = true;
    return {};
}

QString StagedFiles::put_in_place() {
    // Every new file on the disk before any of them is in place.
    for (Entry& e : entries_)
        if (e.staged)
            if (const int error = sync_file(staging(e.path)))
                return failed(QStringLiteral("Cannot write %1: %2").arg(shown(e.path), reason(error)));
    for (Entry& e : entries_)
        if (e.staged)
            if (QString error = keep_old(e); !error.isEmpty()) return failed(error);
    for (Entry& e : entries_) {
        if (!e.staged) continue;
        if (::rename(staging(e.path).c_str(), e.path.c_str()) != 0) {
            const int error = errno;
            return failed(QStringLiteral("Cannot put %1 in place: %2").arg(shown(e.path), reason(error)));
        }
        e.placed = true;
    }
    if (QString error = sync_folders(); !error.isEmpty()) return failed(error);
    state_ = State::in_place;
    // The new set is on the disk: the old files may go. A power cut before these
    // removals reach the disk leaves a kept file that the next save of the cell removes.
    for (const Entry& e : entries_)
        if (e.kept) ::unlink(kept(e.path).c_str());
    return {};
}

QString StagedFiles::sync_folders() const {
    std::set<std::string> folders;
    for (const Entry& e : entries_) folders.insert(folder_of(e.path));
    for (const std::string& folder : folders)
        if (const int error = sync_folder(folder))
            return QStringLiteral("Cannot sync the folder %1: %2").arg(shown(folder), reason(error));
    return {};
}

QString StagedFiles::failed(const QString& error) {
    const QString left = roll_back();
    return left.isEmpty() ? error : error + QStringLiteral(". ") + left;
}

QString StagedFiles::roll_back() {
    if (state_ != State::staging) return {};
    state_ = State::rolled_back;
    QStringList left;
    for (auto e = entries_.rbegin(); e != entries_.rend(); ++e)
        if (QString what = put_back(*e); !what.isEmpty()) left.prepend(what);
    [[maybe_unused]] const QString synced = sync_folders();  // as far as the disk lets us
    if (left.isEmpty()) return {};
    left << QStringLiteral("The other files of the cell are as they were before this save.");
    return left.join(u' ');
}

QString StagedFiles::put_back(Entry& e) {
    const std::string k = kept(e.path);
    if (e.placed && e.kept) {
        if (::rename(k.c_str(), e.path.c_str()) != 0) {
            const int error = errno;
            // The only copy of the old file stays where it is, unless the old file
            // stands under its own name all the same (a writer that failed before its
            // rename left it there).
            if (!one_file(k, e.path))
                return QStringLiteral("The old file %1 could not be put back (%2): it is kept as %3, and %1 is the "
                                      "new one.")
                    .arg(shown(e.path), reason(error), shown(k));
        }
        // A rename between two names of one file changes nothing: the second name goes here.
        ::unlink(k.c_str());
    } else if (e.placed) {
        // The cell had no such file: a new one there goes (a folder in its way is not new).
        struct stat info {};
        if (::lstat(e.path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && ::unlink(e.path.c_str()) != 0) {
            const int error = errno;
            return QStringLiteral("The new file %1, which the cell did not have before, could not be removed: %2.")
                .arg(shown(e.path), reason(error));
        }
    } else if (e.kept) {
        ::unlink(k.c_str());  // the old file never left its place
    }
    e.placed = e.kept = false;
    return {};
}

}  // namespace tavrin
