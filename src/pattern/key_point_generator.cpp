#include "key_point_generator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include "extract_paths.h"
#include "file_io.h"
#include "shared/ui_port.h"

namespace tavrin {

QString key_point_program_path(const QString& tools_folder) {
    QString folder = tools_folder.isEmpty() ? QCoreApplication::applicationDirPath() : tools_folder;
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder + kKeyPointProgram;
}

QString work_file(const QString& work_folder, const QString& name) {
    const QString folder = work_folder.isEmpty() ? QDir::currentPath() : work_folder;
    return QDir(folder).filePath(name);
}

QString make_key_points(const KeyPointJob& job, const std::vector<Byte>& pgm, UiPort* ui) {
    // An old anim.key goes first, whatever happens next, so it can never pass for this
    // extract's key points.
    const QString key_file = work_file(job.work_folder, kKeyPointOutputName);
    if (QFileInfo::exists(key_file) && !QFile::remove(key_file))
        return QStringLiteral("Cannot delete the old key file %1.").arg(key_file);

    const QString program = key_point_program_path(job.tools_folder);
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable())
        return QStringLiteral("The key-point generator %1 is missing or cannot be run.").arg(program);
    if (QString e = write_file_atomically(work_file(job.work_folder, kKeyPointInputName), pgm); !e.isEmpty()) return e;

    QProcess process;
    process.setProgram(program);
    process.setArguments({kKeyPointInputName, kKeyPointOutputName});
    process.setWorkingDirectory(job.work_folder.isEmpty() ? QDir::currentPath() : job.work_folder);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start();
    if (!process.waitForStarted())
        return QStringLiteral("The key-point generator %1 did not start: %2").arg(program, process.errorString());
    while (!process.waitForFinished(100)) {
        if (process.state() == QProcess::NotRunning) break;
        if (ui) ui->pump_events();
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString why = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return QStringLiteral("The key-point generator failed (exit code %1)%2")
            .arg(process.exitCode())
            .arg(why.isEmpty() ? QString() : QStringLiteral(": ") + why);
    }
    if (!QFileInfo::exists(key_file)) return QStringLiteral("The key-point generator left no %1.").arg(key_file);
    return {};
}

}  // namespace tavrin
