#include "file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>

namespace tavrin {

QString write_file_atomically(const QString& path, const std::vector<const std::vector<Byte>*>& parts) {
    // A temporary name beside the target and a rename over it: readers see the old
    // file or the whole new one. No sync to disk, which would cost more than the
    // writing itself; the files can be made again from the extract.
    const QString temp = path + QStringLiteral(".part");
    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
    bool written = true;
    for (const auto* part : parts) {
        const auto n = qint64(part->size());
        written = written && file.write(reinterpret_cast<const char*>(part->data()), n) == n;
    }
    // A full disk shows at the flush; the reason is taken before close(), which would
    // leave only "Unknown error".
    written = written && file.flush();
    const QString why = file.errorString();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        QFile::remove(temp);
        return QStringLiteral("Cannot write %1: %2").arg(path, written ? file.errorString() : why);
    }
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(temp).toStdString(), QFile::encodeName(path).toStdString(), ec);
    if (ec) {
        QFile::remove(temp);
        return QStringLiteral("Cannot write %1: %2").arg(path, QString::fromStdString(ec.message()));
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

bool read_file_bytes(const QString& path, std::vector<Byte>& out, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray data = file.readAll();
    out.assign(reinterpret_cast<const Byte*>(data.constData()), reinterpret_cast<const Byte*>(data.constData()) + data.size());
    return true;
}

}  // namespace tavrin
