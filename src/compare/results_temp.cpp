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
#include "shared/helpers/write_all.h"

namespace tavrin {

namespace {

QString reason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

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

QString start_results_temp(const QString& temp_path) {
    const QByteArray path = QFile::encodeName(temp_path);
    if (::unlink(path.constData()) != 0 && errno != ENOENT) return QStringLiteral("%1: %2").arg(temp_path, reason(errno));
    // Exclusive: a writer that still had the old file open keeps writing into that one.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return QStringLiteral("%1: %2").arg(temp_path, reason(errno));
    ::close(fd);
    return {};
}

QString put_results_in_place(const QString& temp_path, const QString& results_path) {
    // The file is synced before the rename and its folder after: the file the intake
    // reads is whole also after a power cut. The writers (this program's and pairscanx's)
    // only append; this one sync covers what all of them wrote.
    const std::string temp = QFile::encodeName(temp_path).toStdString();
    if (const int error = sync_file(temp))
        return error == ENOENT ? QString() : QStringLiteral("%1: %2").arg(temp_path, reason(error));
    if (::rename(temp.c_str(), QFile::encodeName(results_path).constData()) != 0)
        return QStringLiteral("%1: %2").arg(results_path, reason(errno));
    if (const int error = sync_folder(folder_of(temp)))
        return QStringLiteral("%1: %2").arg(results_path, reason(error));
    return {};
}

}  // namespace tavrin
