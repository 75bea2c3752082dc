#include "key_point_generator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "extract_paths.h"
#include "file_io.h"
#include "shared/helpers/run_and_wait.h"
#include "shared/ui_port.h"

namespace tavrin {

QString key_point_program_path(const QString& tools_folder) {
    if (tools_folder.isEmpty()) return outside_program_path(kKeyPointProgram);
    return tools_folder + (tools_folder.endsWith(u'/') ? QString() : QStringLiteral("/")) + kKeyPointProgram;
}

QString work_file(const QString& work_folder, const QString& name) {
    const QString folder = work_folder.isEmpty() ? QDir::currentPath() : work_folder;
    return QDir(folder).filePath(name);
}

QString make_key_points(const KeyPointJob& job, const std::vector<Byte>& pgm, UiPort& ui) {
    // An old anim.key goes first, whatever happens next, so it can never pass for this
    // extract's key points.
    const QString key_file = work_file(job.work_folder, kKeyPointOutputName);
    if (QFileInfo::exists(key_file) && !QFile::remove(key_file))
        return QStringLiteral("Cannot delete the old key file %1.").arg(key_file);

    // The work folder is made at Start; one removed since is made again.
    if (!job.work_folder.isEmpty() && !QFileInfo(job.work_folder).isDir() && !QDir().mkpath(job.work_folder))
        return QStringLiteral("Cannot create the work folder %1.").arg(job.work_folder);

    const QString program = key_point_program_path(job.tools_folder);
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable())
        return QStringLiteral("The key-point generator %1 is missing or cannot be run.").arg(program);
    // The generator's input is read at once and made again by every save: not synced.
    if (QString e = write_file_atomically(work_file(job.work_folder, kKeyPointInputName), pgm, Sync::none); !e.isEmpty())
        return e;

    const RunOutcome run = run_and_wait(ui, program, {kKeyPointInputName, kKeyPointOutputName},
                                        job.work_folder.isEmpty() ? QDir::currentPath() : job.work_folder);
    const QString said = run.error_output.isEmpty() ? QString() : QStringLiteral(" It said: ") + run.error_output;
    if (!run.ran()) return QStringLiteral("The key-point generator failed: %1.").arg(run.error) + said;
    if (*run.exit_code != 0)
        return QStringLiteral("The key-point generator failed (exit code %1).").arg(*run.exit_code) + said;
    if (!QFileInfo::exists(key_file)) return QStringLiteral("The key-point generator left no %1.").arg(key_file);
    return {};
}

}  // namespace tavrin
