#pragma once
// Reads a whole file into memory with plain C calls, for the readers that have no Qt
// (the outside programs) and for the body-model file. A folder or an unreadable file
// gives nothing and the system's reason: a stream would throw on a folder instead.
#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace tavrin {

// `missing` (when given) tells a file that does not exist from one that cannot be read.
inline std::optional<std::string> read_whole_file(const std::string& path, std::string& reason,
                                                  bool* missing = nullptr) {
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    const std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rb"));
    if (missing) *missing = !file && errno == ENOENT;
    if (!file) {
        reason = std::strerror(errno);
        return std::nullopt;
    }
    struct stat info {};
    if (fstat(fileno(file.get()), &info) == 0 && S_ISDIR(info.st_mode)) {
        reason = "it is a folder";
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
        bytes.append(buffer, n);
        if (n < sizeof buffer) break;
    }
    if (std::ferror(file.get())) {
        reason = std::strerror(errno);
        return std::nullopt;
    }
    return bytes;
}

}  // namespace tavrin
