#include "detail_cache.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "fingerprint_loader.h"

namespace tavrin::pairscanx {

namespace {

// Raise when detail_blocks gives other codes: copies of an older version are then
// made anew.
constexpr std::uint32_t kCopyVersion = 1;
constexpr char kCopyMagic[8] = {'T', 'V', 'D', 'E', 'T', 'A', 'I', 'L'};
constexpr const char* kCopyFolder = ".detailcache";

struct CopyHeader {
    char magic[8];
    std::uint32_t version;
    std::int32_t rows, cols, pool_rows, pool_cols;
    std::uint32_t unused;
    FileStamp stamp;
    std::uint64_t check;  // of the codes: a copy cut short by a crash is not taken
};

bool same_stamp(const FileStamp& a, const FileStamp& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::uint64_t check_of(const unsigned char* codes, size_t n) {
    std::uint64_t h = n;
    size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        std::uint64_t word;
        std::memcpy(&word, codes + k, sizeof word);
        h = ((h << 7) | (h >> 57)) ^ word;
    }
    for (; k < n; ++k) h = ((h << 7) | (h >> 57)) ^ codes[k];
    return h;
}

enum class Copy { kTaken, kMissing, kUnusable };

// The copy at `copy`, when it is whole and was made from a file stamped `stamp`.
Copy read_copy(const std::string& copy, const FileStamp& stamp, BlockSource& out) {
    const int fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? Copy::kMissing : Copy::kUnusable;
    // One read for the usual layouts (64 x 64 codes); a short read of a regular file
    // is its end.
    thread_local std::vector<unsigned char> bytes;
    bytes.resize(std::max(bytes.size(), sizeof(CopyHeader) + 8 * 1024 + 1));
    size_t got = 0;
    for (;;) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
        if (got < bytes.size()) break;
        bytes.resize(bytes.size() * 2);
    }
    ::close(fd);
    CopyHeader h;
    if (got < sizeof h) return Copy::kUnusable;
    std::memcpy(&h, bytes.data(), sizeof h);
    if (std::memcmp(h.magic, kCopyMagic, sizeof h.magic) != 0 || h.version != kCopyVersion ||
        !same_stamp(h.stamp, stamp) || h.rows <= 0 || h.cols <= 0 || h.rows > 1024 || h.cols > 1024 ||
        got != sizeof h + size_t(h.rows) * size_t(h.cols) || h.check != check_of(bytes.data() + sizeof h, got - sizeof h))
        return Copy::kUnusable;
    out.rows = h.rows;
    out.cols = h.cols;
    out.pool_rows = h.pool_rows;
    out.pool_cols = h.pool_cols;
    out.blocks.assign(bytes.data() + sizeof h, bytes.data() + got);
    return Copy::kTaken;
}

bool write_all(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// A first copy is made under its own name, created only if there is none (so never
// through a file or link found there): a run reading it meanwhile finds it shorter than
// its header says and prepares the fingerprint itself. A copy that is there but
// unusable (stale, damaged) is replaced whole: written under a temporary name of this
// process's own, made afresh, and renamed over it.
void write_copy(const std::string& copy, const FileStamp& stamp, const BlockSource& s, bool first) {
    CopyHeader h{};
    std::memcpy(h.magic, kCopyMagic, sizeof h.magic);
    h.version = kCopyVersion;
    h.rows = s.rows;
    h.cols = s.cols;
    h.pool_rows = s.pool_rows;
    h.pool_cols = s.pool_cols;
    h.stamp = stamp;
    h.check = check_of(s.blocks.data(), s.blocks.size());
    std::vector<unsigned char> bytes(sizeof h);
    std::memcpy(bytes.data(), &h, sizeof h);
    bytes.insert(bytes.end(), s.blocks.begin(), s.blocks.end());
    const std::string target = first ? copy : copy + "." + std::to_string(::getpid()) + ".part";
    auto create = [&] { return ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644); };
    int fd = create();
    if (fd < 0 && errno == ENOENT) {  // no copies yet in this folder
        const std::string folder = copy.substr(0, copy.rfind('/')), top = folder.substr(0, folder.rfind('/'));
        const bool made = (::mkdir(top.c_str(), 0755) == 0 || errno == EEXIST) &&
                          (::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST);
        if (made) fd = create();
    } else if (fd < 0 && errno == EEXIST && !first && ::unlink(target.c_str()) == 0) {  // left by a run cut off
        fd = create();
    }
    if (fd < 0) return;  // a first copy another run is making, or no copies here
    const bool written = write_all(fd, bytes.data(), bytes.size());
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || (!first && ::rename(target.c_str(), copy.c_str()) != 0)) ::unlink(target.c_str());
}

}  // namespace

std::string detail_copy_path(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // One of 64 folders by the name: runs side by side making copies then rarely wait
    // for each other's hold on one folder.
    std::uint32_t h = 2166136261u;
    for (const unsigned char ch : name) h = (h ^ ch) * 16777619u;
    const char bucket[3] = {"0123456789abcdef"[(h >> 4) & 3], "0123456789abcdef"[h & 15], 0};
    return folder + kCopyFolder + "/" + bucket + "/" + name;
}

bool load_blocks_cached(const std::string& path, BlockSource& out, std::string& error) {
    const std::string copy = detail_copy_path(path);
    struct stat info {};
    Copy found = Copy::kUnusable;
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        found = read_copy(copy, stamp_of(info), out);
        if (found == Copy::kTaken) return true;
    }
    FileStamp stamp{};
    bool stamped = false;
    if (!read_fingerprint_blocks(path, out, error, &stamp, &stamped)) return false;
    if (stamped) write_copy(copy, stamp, out, found == Copy::kMissing);
    return true;
}

}  // namespace tavrin::pairscanx
