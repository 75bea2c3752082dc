/*
 * Stands in for fsync, fdatasync, rename and fchmod in the test process. Each one finds the C
 * library's definition once through RTLD_NEXT, checks the shared state under g_mutex, and then
 * makes the real call unless a failure is staged. FileCallLog's constructor sets the folder and
 * clears the failures, the mode error and the log before it turns g_active on. Its destructor only
 * turns it off, so later calls pass straight through. Syncs and renames that touch the folder are
 * added to g_calls alongside the test's notes.
 */
#include "file_call_log.h"

#include <QFileInfo>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace {

using SyncFn = int (*)(int);
using RenameFn = int (*)(const char*, const char*);
using ModeFn = int (*)(int, mode_t);

// A staged rename failure. error goes into errno; times counts down, and at 0 renames of that file
// go through again.
struct Failing {
    int error = 0;
    int times = 0;  // < 0: every time
};

std::atomic<bool> g_active{false};
std::mutex g_mutex;
std::string g_folder;  // canonical, ending in "/"
// Keyed as g_folder plus the relative name, which is what absolute() makes of a rename source
// under the folder.
std::map<std::string, Failing> g_failing;  // by absolute name
int g_mode_error = 0;
QStringList g_calls;

template <class Fn>
Fn next_definition(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// `path` relative to the folder, or empty when it lies elsewhere.
std::string relative(std::string path) {
    // With folder "/tmp/x/", the path "/tmp/x" gives "." and "/tmp/x/a/b" gives "a/b".
    if (path + "/" == g_folder) return ".";
    if (!path.starts_with(g_folder)) return {};
    return path.substr(g_folder.size());
}

// An absolute path made of `path` as the caller named it; its folder is resolved, so
// that a temporary folder reached through a link still counts.
std::string absolute(const char* path) {
    std::string p(path);
    const auto slash = p.rfind('/');
    // Only the folder part is resolved, so the file need not exist: "sub/f" resolves "sub", a bare
    // "f" resolves ".", and "/f" keeps "/" as its folder.
    const std::string folder = slash == std::string::npos ? "." : p.substr(0, slash == 0 ? 1 : slash);
    char resolved[PATH_MAX];
    // A folder that cannot be resolved leaves the path as it was given; relative() then treats it
    // as outside unless it already begins with the folder.
    if (!::realpath(folder.c_str(), resolved)) return p;
    std::string out(resolved);
    // Keeps the root from getting a double slash.
    if (out != "/") out += "/";
    return out + (slash == std::string::npos ? p : p.substr(slash + 1));
}

// The name of the file open as `fd`, relative to the folder; empty when it lies elsewhere.
// The caller holds the lock.
std::string name_of(int fd) {
    char link[64], target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // readlink does not end its result with a zero byte, so the string is built from the returned
    // length.
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return {};
    return relative(std::string(target, size_t(n)));
}

void record_sync(int fd) {
    // The unlocked check keeps calls cheap while no log lives; the second check, under the lock,
    // catches a log destroyed in between.
    if (!g_active.load(std::memory_order_relaxed)) return;
    std::lock_guard lock(g_mutex);
    if (!g_active) return;
    const std::string name = name_of(fd);
    if (name.empty()) return;
    struct stat info {};
    // A directory gets a trailing slash, so the folder itself reads "./".
    const bool folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    g_calls << QString::fromStdString("sync " + name + (folder ? "/" : ""));
}

}  // namespace

extern "C" int fsync(int fd) {
    static const SyncFn real = next_definition<SyncFn>("fsync");
    // Recorded before the real call, whether or not that call then succeeds.
    record_sync(fd);
    return real(fd);
}

extern "C" int fdatasync(int fd) {
    static const SyncFn real = next_definition<SyncFn>("fdatasync");
    record_sync(fd);
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
    static const RenameFn real = next_definition<RenameFn>("rename");
    if (g_active.load(std::memory_order_relaxed) && from && to) {
        std::lock_guard lock(g_mutex);
        if (g_active) {
            const std::string a = absolute(from), b = absolute(to);
            const std::string ra = relative(a), rb = relative(b);
            // Logged when either end is under the folder, with the other end given by its whole
            // path. The entry is written even for a rename that is made to fail.
            if (!ra.empty() || !rb.empty())
                g_calls << QString::fromStdString("rename " + (ra.empty() ? a : ra) + " " + (rb.empty() ? b : rb));
            // Only the source is matched. With times 2, the first two renames fail and the third
            // reaches the real call; a negative count never runs out.
            if (auto f = g_failing.find(a); f != g_failing.end() && f->second.times != 0) {
                if (f->second.times > 0) --f->second.times;
                errno = f->second.error;
                return -1;
            }
        }
    }
    return real(from, to);
}

extern "C" int fchmod(int fd, mode_t mode) {
    static const ModeFn real = next_definition<ModeFn>("fchmod");
    if (g_active.load(std::memory_order_relaxed)) {
        std::lock_guard lock(g_mutex);
        // Refuses only files under the folder, and only while a mode error is set; nothing is
        // logged.
        if (g_active && g_mode_error != 0 && !name_of(fd).empty()) {
            errno = g_mode_error;
            return -1;
        }
    }
    return real(fd, mode);
}

namespace tavrin::testing {

FileCallLog::FileCallLog(const QString& folder) {
    std::lock_guard lock(g_mutex);
    g_folder = QFileInfo(folder).canonicalFilePath().toStdString() + "/";
    // canonicalFilePath is empty for a missing folder, which leaves just "/", a prefix of every
    // absolute path.
    if (g_folder == "/") std::abort();  // no such folder
    g_failing.clear();
    g_mode_error = 0;
    g_calls.clear();
    g_active = true;
}

FileCallLog::~FileCallLog() {
    std::lock_guard lock(g_mutex);
    g_active = false;
}

void FileCallLog::fail_renames_of(const QString& from, int error, int times) {
    std::lock_guard lock(g_mutex);
    // from is taken relative to the folder of the living log.
    g_failing[g_folder + from.toStdString()] = {error, times};
}

void FileCallLog::refuse_modes(int error) {
    std::lock_guard lock(g_mutex);
    g_mode_error = error;
}

void FileCallLog::note(const QString& text) {
    std::lock_guard lock(g_mutex);
    // Goes into the same list as the recorded calls, so it falls between them in order.
    g_calls << text;
}

QStringList FileCallLog::calls() const {
    std::lock_guard lock(g_mutex);
    // A copy taken under the lock.
    return g_calls;
}

}  // namespace tavrin::testing
