#include "compare/key_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "outside/rankmill/key_list_bytes.h"
#include "shared/helpers/write_all.h"

namespace tavrin {

namespace {

// What identifies one version of a key file.
struct Source {
    std::int64_t size = 0, mtime_ns = 0, ctime_ns = 0;
    std::uint64_t inode = 0;
    bool operator==(const Source&) const = default;
};

// The copy: this header, then the key list's bytes (rankmill/key_list_bytes.h).
struct Header {
    char magic[4] = {'T', 'V', 'K', '2'};
    std::uint32_t header_size = sizeof(Header);
    Source source;
};
static_assert(sizeof(Header) == 40 && alignof(Header) == 8);

Source source_from(const struct stat& st) {
    Source s;
    s.size = std::int64_t(st.st_size);
    s.mtime_ns = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctime_ns = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    s.inode = std::uint64_t(st.st_ino);
    return s;
}

bool source_of(const QString& path, Source& s) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    s = source_from(st);
    return true;
}

// One open, read and close, into a buffer the thread keeps, as copies are read one
// after the other (plain calls: the copy is read some 10,000 times a run). The buffer
// is kept larger than the copies read so far, so that one read short of it takes a
// whole copy; a copy cut short by any read fails the checks of its layout, which
// take every byte.
bool read_copy(const QString& copy, const Source& source, rankmill::KeyList& out) {
    const int fd = ::open(QFile::encodeName(copy).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    thread_local std::vector<char> bytes(size_t(1) << 16);
    constexpr size_t kMostBytes = size_t(1) << 31;
    size_t got = 0;
    bool whole = false;
    for (;;) {
        if (got == bytes.size()) {
            if (bytes.size() >= kMostBytes) break;
            bytes.resize(bytes.size() * 2);
        }
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        got += size_t(n);
        if (n == 0 || got < bytes.size()) {
            whole = true;
            break;
        }
    }
    ::close(fd);
    if (!whole || got < sizeof(Header)) return false;
    Header h;
    std::memcpy(&h, bytes.data(), sizeof h);
    if (std::memcmp(h.magic, Header{}.magic, 4) != 0 || h.header_size != sizeof h || !(h.source == source))
        return false;
    return rankmill::key_list_from_bytes(bytes.data() + sizeof h, got - sizeof h, out);
}

void write_copy(const QString& copy, const Source& source, const rankmill::KeyList& list) {
    Header h;
    h.source = source;
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    rankmill::append_key_list_bytes(list, bytes);
    const QString folder = QFileInfo(copy).absolutePath();
    if (!QDir().mkpath(folder)) return;
    static std::atomic<unsigned> serial{0};
    const QString temporary =
        copy + QStringLiteral(".%1.%2.tmp").arg(qint64(::getpid())).arg(serial.fetch_add(1));
    // A copy that is missing or damaged is made again from the key file: not synced.
    const std::string_view view(bytes);
    if (write_new_file(QFile::encodeName(temporary).toStdString(), std::span(&view, 1), Sync::none) == 0)
        put_file_in_place(QFile::encodeName(temporary).toStdString(), QFile::encodeName(copy).toStdString(),
                          Sync::none);
}

}  // namespace

QString key_cache_path(const QString& key_file_path) {
    const QFileInfo info(key_file_path);
    return info.path() + QStringLiteral("/.keycache/") + info.fileName();
}

rankmill::KeyList key_list_of(const KeyFile& file) {
    const size_t n = file.keys.size();
    std::vector<double> locations(n * 4);
    std::vector<Long> descriptors(n * kKeyDescriptorLength);
    for (size_t i = 0; i < n; ++i) {
        const KeyPoint& k = file.keys[i];
        for (size_t v = 0; v < 4; ++v) locations[i + v * n] = k.location[v];
        for (size_t d = 0; d < size_t(kKeyDescriptorLength); ++d) descriptors[i + d * n] = k.descriptor[d];
    }
    return rankmill::make_key_list(int(n), locations.data(), descriptors.data());
}

namespace {

bool read_through_copy(const QString& path, bool known, const Source& before, rankmill::KeyList& out,
                       QString& error) {
    const QString copy = key_cache_path(path);
    if (known && read_copy(copy, before, out)) return true;
    KeyFile file;
    if (!read_key_file(path, file, error)) return false;
    out = key_list_of(file);
    // Only a file that stayed the same while it was read gets a copy.
    Source after;
    if (known && source_of(path, after) && after == before) write_copy(copy, before, out);
    return true;
}

}  // namespace

bool read_key_list_cached(const QString& path, rankmill::KeyList& out, QString& error) {
    Source before;
    const bool known = source_of(path, before);
    return read_through_copy(path, known, before, out, error);
}

bool read_key_list_cached(const QString& path, const struct stat& seen, rankmill::KeyList& out, QString& error) {
    return read_through_copy(path, true, source_from(seen), out, error);
}

}  // namespace tavrin
