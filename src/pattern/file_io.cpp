#include "file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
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

QString write_file_atomically(const QString& path, const std::vector<const std::vector<Byte>*>& parts) {
    // A temporary name beside the target and a rename over it: readers see the old
    // file or the whole new one. No sync to disk, which would cost more than the
    // writing itself; the files can be made again from the extract.
    if (const int error = replace_file(QFile::encodeName(path).toStdString(), views(parts)))
        return cannot_write(path, error);
    return {};
}

StagedFiles::~StagedFiles() {
    for (const QString& path : staged_) QFile::remove(staging_name(path));
}

QString StagedFiles::staging_name(const QString& path) { return path + QStringLiteral(".part"); }

QString StagedFiles::write(const QString& path, const std::vector<const std::vector<Byte>*>& parts) {
    staged_.push_back(path);
    if (const int error = write_new_file(QFile::encodeName(staging_name(path)).toStdString(), views(parts)))
        return cannot_write(path, error);
    return {};
}

QString StagedFiles::move(const QString& from, const QString& path) {
    staged_.push_back(path);
    return move_file_into_place(from, staging_name(path));
}

QString StagedFiles::put_in_place() {
    while (!staged_.empty()) {
        const QString path = staged_.front();
        std::error_code ec;
        std::filesystem::rename(QFile::encodeName(staging_name(path)).toStdString(),
                                QFile::encodeName(path).toStdString(), ec);
        if (ec) return QStringLiteral("Cannot put %1 in place: %2").arg(path, QString::fromStdString(ec.message()));
        staged_.erase(staged_.begin());
    }
    return {};
}

QString move_file_into_place(const QString& from, const QString& to) {
    std::error_code ec;
    const std::filesystem::path src(QFile::encodeName(from).toStdString()), dst(QFile::encodeName(to).toStdString());
    std::filesystem::rename(src, dst, ec);  // replaces `to` in one step on one file system
    if (!ec) return {};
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
