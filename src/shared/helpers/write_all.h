#pragma once
// Writing files whole or saying why not, with plain system calls so that the outside
// programs (no Qt) use it too. A disk that fills part-way takes part of a write and
// refuses the rest only at the next call, with ENOSPC; a writer that stops at the
// short count (as Qt's does) has no reason to give and says "Unknown error". These
// loops go on to that next call, so the reason is the system's.
//
// A file that must survive a power cut is synced before it is renamed into place and
// its folder after, as QSaveFile and SQLite do: otherwise the rename can reach the disk
// before the data and leave an empty file under the real name.
//
// The writers answer 0 or the errno value of the call that failed (system_reason()
// gives its text); start_writing() only asks the disk to begin, and folder_of()
// and system_reason() give text.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace tavrin {

inline std::string system_reason(int code) { return std::strerror(code); }

// Whether a written file is synced to the disk before it counts as written. Files that
// are made again when missing or unusable (caches, lists a run remakes) skip the cost.
// `file_only`: the file is synced before its rename, its folder is left to the caller,
// which syncs it once for a set of files. `started`: the writing to the disk is started
// but not waited for; the caller syncs the file later, together with others, so that
// one journal commit serves them all.
enum class Sync { to_disk, file_only, started, none };

// All `size` bytes to `fd`, however many calls that takes.
inline int write_all(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;  // a file that takes nothing of a non-empty write has no room left
        p += n;
        size -= std::size_t(n);
    }
    return 0;
}

// The file's data (and the size needed to read it) on the disk.
inline int sync_file(int fd) {
    while (::fdatasync(fd) != 0)
        if (errno != EINTR) return errno;
    return 0;
}

inline int sync_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = sync_file(fd);
    ::close(fd);
    return error;
}

// Starts writing the file's data to the disk without waiting (see Sync::started).
inline void start_writing(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;  // the later sync reports it
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
}

// The folder that holds `path` ("." for a bare name).
inline std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The folder's entries (names made, renamed or removed in it) on the disk.
inline int sync_folder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = 0;
    while (::fsync(fd) != 0)
        if (errno != EINTR) {
            // Some file systems cannot sync a folder; their renames are as durable as they get.
            if (errno != EINVAL && errno != EROFS) error = errno;
            break;
        }
    ::close(fd);
    return error;
}

// `path` with the symbolic links of its last part followed: the file a write to `path`
// would reach. A link to nothing gives the name it points to.
inline int follow_links(std::string& path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(info.st_mode)) return 0;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        if (n < 0) return errno;
        if (std::size_t(n) == sizeof target) return ENAMETOOLONG;
        std::string next(target, std::size_t(n));
        if (next.empty()) return ENOENT;
        if (next.front() != '/' && path.find('/') != std::string::npos) next = folder_of(path) + "/" + next;
        path = std::move(next);
    }
    return ELOOP;
}

// The parts one after another into a new file at `path` (replacing a file there),
// synced unless told otherwise. With `like`, the file gets that mode and, where the
// system lets us, that owner. A file that could not be written whole is removed again.
inline int write_new_file(const std::string& path, std::span<const std::string_view> parts, Sync sync = Sync::to_disk,
                          const struct stat* like = nullptr) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    int error = 0;
    if (like) {
        // The owner first: a change of owner clears set-id bits, which the mode then
        // restores. Only root may give a file away, so that part may be refused; a file
        // system without modes (a Windows disk) refuses the mode, and has none to keep.
        // Its driver may say so as "not supported" or, through FUSE, "not implemented".
        [[maybe_unused]] const int owned = ::fchown(fd, like->st_uid, like->st_gid);
        if (::fchmod(fd, like->st_mode & 07777) != 0 && errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
            error = errno;
    }
    for (std::string_view part : parts)
        if (!error) error = write_all(fd, part.data(), part.size());
    if (!error && (sync == Sync::to_disk || sync == Sync::file_only)) error = sync_file(fd);
    if (!error && sync == Sync::started) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);  // a hint: no error
    // Some file systems report a full disk only when the file is closed.
    if (::close(fd) != 0 && !error) error = errno;
    if (error) ::unlink(path.c_str());
    return error;
}

// Renames the finished (and, for a durable file, synced) `temp` over `path`, then makes
// the rename durable too. `temp` is removed when the rename fails.
inline int put_file_in_place(const std::string& temp, const std::string& path, Sync sync = Sync::to_disk) {
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return error;
    }
    return sync == Sync::to_disk || sync == Sync::started ? sync_folder(folder_of(path)) : 0;
}

// The same under "<path>.part", then renamed over `path`: a reader finds the old file
// or the whole new one, never half of it, also after a power cut. When `path` is a
// symbolic link the file it leads to is replaced and the link kept; an existing file
// keeps its mode and owner.
inline int replace_file(const std::string& path, std::span<const std::string_view> parts, Sync sync = Sync::to_disk) {
    if (sync == Sync::started) sync = Sync::to_disk;  // nobody syncs it later
    std::string target = path;
    if (int error = follow_links(target)) return error;
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const std::string temp = target + ".part";
    if (int error = write_new_file(temp, parts, sync, existed ? &old : nullptr)) return error;
    return put_file_in_place(temp, target, sync);
}

inline int replace_file(const std::string& path, std::string_view bytes, Sync sync = Sync::to_disk) {
    return replace_file(path, std::span<const std::string_view>(&bytes, 1), sync);
}

}  // namespace tavrin
