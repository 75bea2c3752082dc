/*
 * Takes exclusive, non-blocking flock locks on one lock file per aspect and side, all or none.
 * claim first releases any earlier locks, then opens or creates each file. At the first file it
 * cannot open or lock, it closes everything taken so far and reports that side and the reason.
 * Each lock taken gets a note of the process id and time, which a later refused claim reads back.
 * The descriptors stay open in fds_ until release or destruction.
 */
#include "compare/press_lock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tavrin {

namespace {

QString read_holder(int fd) {
    char buf[256];
    // Reads at most 255 bytes from offset 0; an empty or unreadable file gives an empty holder.
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    return n > 0 ? QString::fromUtf8(buf, int(n)).trimmed() : QString();
}

void write_holder(int fd) {
    const QByteArray text = QStringLiteral("process %1, since %2\n")
                                .arg(QCoreApplication::applicationPid())
                                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                                .toUtf8();
    // Only a note for a refused press's message: a failure here changes nothing.
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, text.constData(), size_t(text.size()), 0);
}

}  // namespace

PressLocks::~PressLocks() { release(); }

void PressLocks::release() {
    for (int fd : fds_) ::close(fd);  // closing drops the lock
    fds_.clear();
    held_.clear();
}

std::optional<PressLocks::Refusal> PressLocks::claim(const QString& work_folder,
                                                    const std::vector<PressSide>& sides) {
    release();
    for (const PressSide& side : sides) {
        const QString lock_path = work_folder + side.lock_name() + QStringLiteral(".lock");
        const QByteArray path = QFile::encodeName(lock_path);
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            const QString why = QString::fromLocal8Bit(std::strerror(errno));
            release();
            return Refusal{side, {}, lock_path, why};
        }
        int rc;
        // A flock interrupted by a signal is retried. EWOULDBLOCK means another holder, and any
        // other error becomes the refusal's reason.
        do rc = ::flock(fd, LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            const int err = errno;
            Refusal refusal{side, read_holder(fd), lock_path, {}};
            if (err != EWOULDBLOCK) refusal.error = QString::fromLocal8Bit(std::strerror(err));
            ::close(fd);
            release();
            return refusal;
        }
        write_holder(fd);
        fds_.push_back(fd);
    }
    held_ = sides;
    return std::nullopt;
}

}  // namespace tavrin
