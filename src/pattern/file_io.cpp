#include "file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "shared/helpers/write_all.h"

namespace tavrin {

namespace {

QString cannot_write(const QString& path, int error) {
    return QStringLiteral("Cannot write %1: %2").arg(path, QString::fromLocal8Bit(system_reason(error).c_str()));
}

std::vector<std::string_view> views(const std::vector<const std::vector<Byte>*>& parts) {
    std::vector<std::string_view> out;
    for (const auto* part : parts) out.emplace_back(reinterpret_cast<const char*>(part->data()), part->size());
    return out;
}

}  // namespace

QString write_file_atomically(const QString& path, const std::vector<const std::vector<Byte>*>& parts, Sync sync) {
    // A temporary name beside the target and a rename over it: readers see the old
    // file or the whole new one.
    if (const int error = replace_file(QFile::encodeName(path).toStdString(), views(parts), sync))
        return cannot_write(path, error);
    return {};
}

QString move_file_into_place(const QString& from, const QString& to) {
    // Replaces `to` in one step on one file system.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) return {};
    std::vector<Byte> bytes;
    QString error;
    if (!read_file_bytes(from, bytes, error)) return error;
    if (QString e = write_file_atomically(to, bytes); !e.isEmpty()) return e;
    if (!QFile::remove(from)) return QStringLiteral("Cannot remove %1 after moving it").arg(from);
    return {};
}

QString ensure_folder(const QString& folder) {
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder)) return {};
    return QStringLiteral("Cannot create the folder %1").arg(folder);
}

bool read_file_bytes(const QString& path, std::vector<Byte>& out, QString& error, bool* missing) {
    // Plain calls, as few as a read takes (open, size, read, close): a comparison run
    // reads thousands of small files, and each call is what they cost.
    if (missing) *missing = false;
    const auto fail = [&](int code) {
        error = QStringLiteral("Cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(code)));
        return false;
    };
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (missing) *missing = errno == ENOENT;
        return fail(errno);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        const int code = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        return fail(code);
    }
    out.resize(size_t(info.st_size));
    size_t have = 0;
    for (;;) {
        if (have == out.size()) out.resize(out.size() + 4096);  // a file that grew meanwhile
        const ssize_t n = ::read(fd, out.data() + have, out.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int code = errno;
            ::close(fd);
            return fail(code);
        }
        if (n == 0) break;
        have += size_t(n);
        if (have == size_t(info.st_size) && S_ISREG(info.st_mode)) break;  // the whole file, no read for the end
    }
    ::close(fd);
    out.resize(have);
    return true;
}

}  // namespace tavrin
