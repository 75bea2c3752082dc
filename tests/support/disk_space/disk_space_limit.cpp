#include "disk_space_limit.h"

#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

using WriteFn = ssize_t (*)(int, const void*, size_t);
using PwriteFn = ssize_t (*)(int, const void*, size_t, off64_t);

std::atomic<bool> g_active{false};
std::mutex g_mutex;
std::string g_folder;  // canonical, ending in "/"
std::int64_t g_left = 0;

template <class Fn>
Fn next_definition(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// Whether `fd` is a regular file under the limited folder.
bool limited(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    char link[64], target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return false;
    return std::string(target, size_t(n)).starts_with(g_folder);
}

// How many of `size` bytes may go to `fd`; -1 with errno ENOSPC when none may.
template <class Write>
ssize_t limited_write(int fd, size_t size, Write write) {
    if (!g_active.load(std::memory_order_relaxed) || size == 0) return write(size);
    std::lock_guard lock(g_mutex);
    if (!g_active.load() || !limited(fd)) return write(size);
    const size_t allowed = size_t(std::min<std::int64_t>(g_left, std::int64_t(size)));
    if (allowed == 0) {
        errno = ENOSPC;
        return -1;
    }
    const ssize_t n = write(allowed);
    if (n > 0) g_left -= n;
    return n;
}

}  // namespace

// The stand-ins. The test program's own definitions come before the C library's for
// every caller in the process (the link exports them), so Qt and SQLite use them too.
extern "C" ssize_t write(int fd, const void* data, size_t size) {
    static const WriteFn real = next_definition<WriteFn>("write");
    return limited_write(fd, size, [&](size_t n) { return real(fd, data, n); });
}

extern "C" ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset) {
    static const PwriteFn real = next_definition<PwriteFn>("pwrite64");
    return limited_write(fd, size, [&](size_t n) { return real(fd, data, n, offset); });
}

namespace tavrin::testing {

DiskSpaceLimit::DiskSpaceLimit(const QString& folder, std::int64_t bytes) {
    std::lock_guard lock(g_mutex);
    g_folder = QFileInfo(folder).canonicalFilePath().toStdString() + "/";
    if (g_folder == "/") std::abort();  // no such folder: the limit would apply to nothing or to everything
    g_left = bytes;
    g_active = true;
}

DiskSpaceLimit::~DiskSpaceLimit() {
    std::lock_guard lock(g_mutex);
    g_active = false;
}

std::int64_t DiskSpaceLimit::left() const {
    std::lock_guard lock(g_mutex);
    return g_left;
}

}  // namespace tavrin::testing
