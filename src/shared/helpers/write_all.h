#pragma once
// Writing files whole or saying why not, with plain system calls so that the outside
// programs (no Qt) use it too. A disk that fills part-way takes part of a write and
// refuses the rest only at the next call, with ENOSPC; a writer that stops at the
// short count (as Qt's does) has no reason to give and says "Unknown error". These
// loops go on to that next call, so the reason is the system's.
//
// Each function answers 0 or the errno value of the call that failed
// (system_reason() gives its text).
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace tavrin {

inline std::string system_reason(int code) { return std::strerror(code); }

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

// The parts one after another into a new file at `path` (replacing a file there).
// A file that could not be written whole is removed again.
inline int write_new_file(const std::string& path, std::span<const std::string_view> parts) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    int error = 0;
    for (std::string_view part : parts)
        if (!error) error = write_all(fd, part.data(), part.size());
    // Some file systems report a full disk only when the file is closed.
    if (::close(fd) != 0 && !error) error = errno;
    if (error) ::unlink(path.c_str());
    return error;
}

// The same under "<path>.part", then renamed over `path`: a reader finds the old file
// or the whole new one, never half of it.
inline int replace_file(const std::string& path, std::span<const std::string_view> parts) {
    const std::string temp = path + ".part";
    if (int error = write_new_file(temp, parts)) return error;
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return error;
    }
    return 0;
}

inline int replace_file(const std::string& path, std::string_view bytes) {
    return replace_file(path, std::span<const std::string_view>(&bytes, 1));
}

}  // namespace tavrin
