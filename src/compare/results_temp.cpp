#include "compare/results_temp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tavrin {

namespace {

QString system_reason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

}  // namespace

QString results_temp_path(const QString& results_path) {
    return results_path + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
}

void remove_results_leftovers(const QString& folder, const QStringList& results_names) {
    QDir dir(folder);
    // Matched by hand, not by a name filter: an aspect name may hold "[", "*" or "?".
    // "<name>.<pid>.part", or the part file of one side-by-side outside program run,
    // "<name>.<pid>.part.<run>.part".
    const QRegularExpression temp_suffix(QStringLiteral("^\\.\\d+\\.part(\\.\\d+\\.part)?$"));
    for (const QString& entry : dir.entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden))
        for (const QString& name : results_names)
            if (entry.startsWith(name) && temp_suffix.match(QStringView(entry).sliced(name.size())).hasMatch()) {
                dir.remove(entry);
                break;
            }
}

QString put_results_in_place(const QString& temp_path, const QString& results_path) {
    const QByteArray temp = QFile::encodeName(temp_path);
    const int fd = ::open(temp.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? QString() : QStringLiteral("%1: %2").arg(temp_path, system_reason(errno));
    const int synced = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (synced != 0) return QStringLiteral("%1: %2").arg(temp_path, system_reason(err));
    if (std::rename(temp.constData(), QFile::encodeName(results_path).constData()) != 0)
        return QStringLiteral("%1: %2").arg(results_path, system_reason(errno));
    return {};
}

}  // namespace tavrin
