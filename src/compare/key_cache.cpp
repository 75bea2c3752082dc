#include "compare/key_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrin {

namespace {

// What identifies one version of a key file.
struct Source {
    std::int64_t size = 0, mtime_ns = 0, ctime_ns = 0;
    std::uint64_t inode = 0;
    bool operator==(const Source&) const = default;
};

struct Header {
    char magic[4] = {'T', 'V', 'K', '1'};
    std::uint32_t header_size = sizeof(Header);
    Source source;
    std::int32_t declared_count = 0;
    std::int32_t count = 0;
    std::uint32_t small = 0;  // descriptors as int16 (else int32)
    std::uint32_t reserved = 0;
};
static_assert(sizeof(Header) == 56 && alignof(Header) == 8);

bool source_of(const QString& path, Source& s) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    s.size = std::int64_t(st.st_size);
    s.mtime_ns = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctime_ns = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    s.inode = std::uint64_t(st.st_ino);
    return true;
}

bool fits_int16(const KeyFile& f) {
    for (const KeyPoint& k : f.keys)
        for (Long v : k.descriptor)
            if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max()) return false;
    return true;
}

bool read_copy(const QString& copy, const Source& source, KeyFile& out) {
    QFile f(copy);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    Header h;
    if (bytes.size() < qsizetype(sizeof h)) return false;
    std::memcpy(&h, bytes.constData(), sizeof h);
    if (std::memcmp(h.magic, Header{}.magic, 4) != 0 || h.header_size != sizeof h || !(h.source == source) ||
        h.count < 0 || h.count > kMaxKeyPoints)
        return false;
    const size_t n = size_t(h.count);
    const size_t value_size = h.small ? 2 : 4;
    const size_t want = sizeof h + n * (4 * sizeof(double) + size_t(kKeyDescriptorLength) * value_size);
    if (size_t(bytes.size()) != want) return false;
    const char* p = bytes.constData() + sizeof h;
    out.declared_count = h.declared_count;
    out.keys.assign(n, KeyPoint{});
    for (KeyPoint& k : out.keys) {
        std::memcpy(k.location.data(), p, 4 * sizeof(double));
        p += 4 * sizeof(double);
        if (h.small) {
            std::int16_t v[kKeyDescriptorLength];
            std::memcpy(v, p, sizeof v);
            for (int d = 0; d < kKeyDescriptorLength; ++d) k.descriptor[size_t(d)] = v[d];
            p += sizeof v;
        } else {
            std::memcpy(k.descriptor.data(), p, sizeof(Long) * kKeyDescriptorLength);
            p += sizeof(Long) * kKeyDescriptorLength;
        }
    }
    return true;
}

void write_copy(const QString& copy, const Source& source, const KeyFile& file) {
    Header h;
    h.source = source;
    h.declared_count = file.declared_count;
    h.count = std::int32_t(file.keys.size());
    h.small = fits_int16(file) ? 1 : 0;
    QByteArray bytes(reinterpret_cast<const char*>(&h), sizeof h);
    for (const KeyPoint& k : file.keys) {
        bytes.append(reinterpret_cast<const char*>(k.location.data()), 4 * sizeof(double));
        if (h.small) {
            std::int16_t v[kKeyDescriptorLength];
            for (int d = 0; d < kKeyDescriptorLength; ++d) v[d] = std::int16_t(k.descriptor[size_t(d)]);
            bytes.append(reinterpret_cast<const char*>(v), sizeof v);
        } else {
            bytes.append(reinterpret_cast<const char*>(k.descriptor.data()), sizeof(Long) * kKeyDescriptorLength);
        }
    }
    const QString folder = QFileInfo(copy).absolutePath();
    if (!QDir().mkpath(folder)) return;
    static std::atomic<unsigned> serial{0};
    const QString temporary =
        copy + QStringLiteral(".%1.%2.tmp").arg(qint64(::getpid())).arg(serial.fetch_add(1));
    QFile f(temporary);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    const bool written = f.write(bytes) == bytes.size();
    f.close();
    if (!written || f.error() != QFileDevice::NoError || ::rename(QFile::encodeName(temporary).constData(),
                                                                  QFile::encodeName(copy).constData()) != 0)
        QFile::remove(temporary);
}

}  // namespace

QString key_cache_path(const QString& key_file_path) {
    const QFileInfo info(key_file_path);
    return info.path() + QStringLiteral("/.keycache/") + info.fileName();
}

bool read_key_file_cached(const QString& path, KeyFile& out, QString& error) {
    Source before;
    if (!source_of(path, before)) return read_key_file(path, out, error);
    const QString copy = key_cache_path(path);
    if (read_copy(copy, before, out)) return true;
    if (!read_key_file(path, out, error)) return false;
    // Only a file that stayed the same while it was read gets a copy.
    Source after;
    if (source_of(path, after) && after == before) write_copy(copy, before, out);
    return true;
}

}  // namespace tavrin
