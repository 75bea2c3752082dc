/*
 * Compares fingerprint files in the old style by writing list files and running the outside
 * program pairscanx in the work folder. OldStyleStep::compare lists the batch's pending cells that
 * have fingerprints and splits the library into lists. It then either runs pairscanx once per list
 * in turn, rewriting one library list each time, or, when there are several threads and lists,
 * runs them side by side into part files that append_parts then joins in list order. Only the
 * first run is told it is first. Any failure removes the results file and fails the step, so the
 * frame never takes in partial scores.
 */
#include "compare/compare_old_style.h"

#include <QFile>
#include <QFileInfo>
#include "compare/fingerprint_names.h"
#include "compare/scan_processes.h"
#include "pattern/extract_paths.h"
#include "shared/helpers/run_and_wait.h"
#include "shared/helpers/write_all.h"

namespace tavrin {

namespace {

// What one pairscanx run needs besides its flag and library list.
struct ScanPlan {
    // This is the program path handed to run_and_wait, either from the step or found beside this
    // program.
    QString program;
    QString work_folder;  // empty: the current directory
    QString fingerprint_folder;
    // results_file is the bare file name, which pairscanx resolves inside the work folder.
    QString pending_list, library_list, results_file, settings_file;
    QString results_path;  // results file with the work folder in front
};

// Runs pairscanx once. On failure the results file goes (whatever earlier runs left
// in it belongs to an incomplete comparison) and the operator is told why.
bool run_scan(StepInput& in, const ScanPlan& plan, bool first_run, int batch) {
    CompareRun& run = in.run;
    const RunOutcome outcome =
        run_and_wait(run.ui, plan.program,
                     pairscan_arguments(plan.fingerprint_folder, plan.pending_list, plan.library_list,
                                        plan.results_file, plan.settings_file, first_run),
                     plan.work_folder);
    // Success means the program started and exited with code 0; anything else is a failure.
    if (outcome.ran() && *outcome.exit_code == 0) return true;
    // The reason is either the exit code or the start error, followed by whatever the program
    // wrote to its error output.
    QString why = outcome.ran() ? QStringLiteral("it ended with exit code %1").arg(*outcome.exit_code) : outcome.error;
    if (!outcome.error_output.isEmpty()) why += QStringLiteral(", saying: ") + outcome.error_output;
    QFile::remove(plan.results_path);
    in.fail(QStringLiteral("The old-style comparison program failed on aspect %1, side %2, library batch %3: "
                           "%4. No old-style scores of this aspect and side were taken in.")
                .arg(in.loop.loop_aspect, in.loop.loop_side)
                .arg(batch + 1)
                .arg(why));
    return false;
}

// The library lists run side by side, each pairscanx appending to a results file
// of its own (the first to the real one), which are then put together in list order:
// the results file holds what one run after another would have written.
bool scan_side_by_side(StepInput& in, const ScanPlan& plan, const std::vector<std::vector<QString>>& batches);

// Appends the part files of runs 2 onwards to the results file, in run order. Empty
// when done, else the system's reason.
template <typename PartName>
QString append_parts(const QString& results_path, const QString& folder, size_t runs, const PartName& part_name) {
    // Opens the results file for appending with POSIX calls, creating it if absent, so the parts
    // land after what run 1 wrote.
    const QByteArray path = QFile::encodeName(results_path);
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return QString::fromLocal8Bit(system_reason(errno).c_str());
    int error = 0;
    // Starts at 1 because run 1 wrote straight into the results file, and stops at the first
    // failed write.
    for (size_t b = 1; !error && b < runs; ++b) {
        QFile part(folder + part_name(b));
        if (!part.open(QIODevice::ReadOnly)) continue;  // a run that wrote nothing
        const QByteArray bytes = part.readAll();
        error = write_all(fd, bytes.constData(), size_t(bytes.size()));
    }
    // A failure to close is reported only when no write failed before it.
    if (::close(fd) != 0 && !error) error = errno;
    return error ? QString::fromLocal8Bit(system_reason(error).c_str()) : QString();
}

// If a list cannot be written, the results file is removed as well, so earlier runs' output is not
// taken in as complete.
bool write_list_or_report(StepInput& in, const QString& path, const std::vector<QString>& names,
                          const ScanPlan& plan) {
    const QString why = write_list_file(path, names);
    if (why.isEmpty()) return true;
    QFile::remove(plan.results_path);
    in.fail(QStringLiteral("The list file %1 cannot be written (%2); aspect %3, side %4 was not compared in the old "
                           "style.")
                .arg(path, why, in.loop.loop_aspect, in.loop.loop_side));
    return false;
}

bool scan_side_by_side(StepInput& in, const ScanPlan& plan, const std::vector<std::vector<QString>>& batches) {
    CompareRun& run = in.run;
    const QString& folder = run.options.work_folder;
    auto part_name = [&](size_t b) {
        // Run 0 writes the real results file. For results file "r.txt", run index 2 writes
        // "r.txt.3.part", since the number is index + 1.
        return b == 0 ? plan.results_file : plan.results_file + QStringLiteral(".%1.part").arg(b + 1);
    };
    auto list_name = [&](size_t b) {
        // For index 2 and list "library_filesHeadL.txt" this gives "library_filesHeadL_3.txt". Run
        // 0 keeps the ordinary list name.
        return b == 0 ? plan.library_list
                      : QFileInfo(plan.library_list).completeBaseName() + QStringLiteral("_%1.txt").arg(b + 1);
    };
    // Removes the part files and lists of runs 2 onwards. The first list and the real results file
    // stay.
    auto clean_up = [&] {
        for (size_t b = 1; b < batches.size(); ++b) {
            QFile::remove(folder + part_name(b));
            QFile::remove(folder + list_name(b));
        }
    };
    std::vector<QStringList> arguments;
    for (size_t b = 0; b < batches.size(); ++b) {
        if (b > 0) QFile::remove(folder + part_name(b));  // nothing of an earlier run
        if (!write_list_or_report(in, folder + list_name(b), batches[b], plan)) {
            clean_up();
            return false;
        }
        // Only run 0 is flagged as the first run.
        arguments.push_back(pairscan_arguments(plan.fingerprint_folder, plan.pending_list, list_name(b),
                                               part_name(b), plan.settings_file, b == 0));
    }
    size_t done = 0;
    // Runs as many programs at a time as there are worker threads. The callback counts finished
    // runs: with 4 lists, 3 done shows 0.75.
    const auto failure = run_side_by_side(run.ui, plan.program, arguments, plan.work_folder, run.workers().threads(),
                                          [&](size_t) {
                                              ++done;
                                              run.progress.set_progress(double(done) / double(batches.size()));
                                          });
    // The failure names the run that failed, reported one-based.
    if (failure) {
        clean_up();
        QFile::remove(plan.results_path);
        in.fail(QStringLiteral("The old-style comparison program failed on aspect %1, side %2, library batch %3: %4. "
                               "No old-style scores of this aspect and side were taken in.")
                    .arg(in.loop.loop_aspect, in.loop.loop_side)
                    .arg(failure->run + 1)
                    .arg(failure->why));
        return false;
    }
    // The parts are joined only after every run has ended, so their order follows the lists and
    // not the order in which runs finished.
    const QString why = append_parts(plan.results_path, folder, batches.size(), part_name);
    clean_up();
    if (!why.isEmpty()) {
        QFile::remove(plan.results_path);
        in.fail(QStringLiteral("The results file %1 could not be put together (%2); aspect %3, side %4 was not "
                               "compared in the old style.")
                    .arg(plan.results_path, why, in.loop.loop_aspect, in.loop.loop_side));
        return false;
    }
    return true;
}

}  // namespace

FrameSpec old_style_frame_spec(const QString& pairscan_letter) {
    FrameSpec spec;
    spec.letter = pairscan_letter;
    spec.distribution_letters = {pairscan_letter};
    spec.first_caption = QStringLiteral("oldcell: making flist and adding new distribution records");
    spec.end_caption = QStringLiteral("completed all old-style comparisons");
    // Rings three times at the end.
    spec.end_beeps = 3;
    spec.opens_results_file = false;  // pairscanx appends to it
    // The frame applies the aspect's pattern and cell type before calling the step.
    spec.aspect_state = FrameSpec::AspectState::PatternAndCellType;
    return spec;
}

QString pairscan_settings_name(const QString& aspect) {
    // Only the exact aspect name "Head" selects the head settings.
    return aspect == QLatin1String("Head") ? QStringLiteral("pairscan_head.ini") : QStringLiteral("pairscan.ini");
}

QString pending_list_name(const QString& aspect, const QString& side) {
    return QStringLiteral("pending_files") + aspect + side + QStringLiteral(".txt");
}

QString library_list_name(const QString& aspect, const QString& side) {
    return QStringLiteral("library_files") + aspect + side + QStringLiteral(".txt");
}

QStringList pairscan_arguments(const QString& fingerprint_folder, const QString& pending_list,
                               const QString& library_list, const QString& results_file,
                               const QString& settings_file, bool first_run) {
    // The fingerprint folder is passed twice, once before the pending list and once before the
    // library list.
    return {fingerprint_folder, pending_list,  fingerprint_folder,
            library_list,       results_file,  settings_file,
            first_run ? QStringLiteral("true") : QStringLiteral("false")};
}

QString write_list_file(const QString& path, const std::vector<QString>& names) {
    QByteArray text;
    // An empty name list gives an empty file.
    for (const QString& n : names) {
        text += n.toUtf8();
        text += "\r\n";
    }
    // A list serves the one run of pairscanx that follows and is made again by every
    // press: it needs no sync.
    const int error = replace_file(QFile::encodeName(path).toStdString(),
                                   std::string_view(text.constData(), size_t(text.size())), Sync::none);
    // replace_file returns 0 on success; otherwise the error number becomes the system's reason
    // text.
    return error ? QString::fromLocal8Bit(system_reason(error).c_str()) : QString();
}

void OldStyleStep::compare(StepInput& in) {
    CompareRun& run = in.run;
    const QString& aspect = in.loop.loop_aspect;
    const QString& side = in.loop.loop_side;
    const QString& data_folder = run.state.folders.data_folder;

    ScanPlan plan;
    // An empty program_ means the pairscanx found beside this program.
    plan.program = program_.isEmpty() ? outside_program_path(kOldStyleProgram) : program_;
    plan.work_folder = run.options.work_folder;
    // The folder without its closing "/", as pairscanx expects it.
    plan.fingerprint_folder = fingerprint_folder(data_folder);
    if (plan.fingerprint_folder.endsWith(QLatin1Char('/'))) plan.fingerprint_folder.chop(1);
    plan.pending_list = pending_list_name(aspect, side);
    plan.library_list = library_list_name(aspect, side);
    plan.results_path = in.results_path;
    // Only the file name is passed, because pairscanx runs in the work folder.
    plan.results_file = QFileInfo(in.results_path).fileName();
    plan.settings_file = pairscan_settings_name(aspect);

    const FingerprintNames fingerprints(data_folder);
    // Pending list: the batch's cells with fingerprint files; the others count
    // towards the batch all the same.
    std::vector<QString> listed;
    int passed_over = 0;
    // Cells without fingerprints still count toward the batch. With a batch of 200 where 10 cells
    // lack files, 190 are listed and the scan stops after 200 cells.
    for (size_t k = 0; k < in.pending.size() && int(listed.size()) + passed_over < in.batch_size; ++k) {
        if (fingerprints.has(in.pending[k]))
            listed.push_back(in.pending[k]);
        else
            ++passed_over;
    }
    if (!write_list_or_report(in, run.options.work_folder + plan.pending_list, listed, plan)) return;
    const qsizetype n = qsizetype(listed.size());

    const std::vector<QString> library = in.library_cells();
    const QString library_path = run.options.work_folder + plan.library_list;
    // With no library, an empty library list is still written and pairscanx runs once as the first
    // run, so the pending cells are compared with each other.
    if (library.empty()) {
        if (!write_list_or_report(in, library_path, {}, plan)) return;
        run.progress.set_caption(QStringLiteral("pairscan of %1 new %2 side %3 extracts with each other")
                                     .arg(n)
                                     .arg(side, aspect));
        if (!run_scan(in, plan, true, 0)) return;
    } else {
        // The library lists: at most 200 cells with fingerprints each.
        std::vector<std::vector<QString>> batches;
        // Each list covers up to 200 examined library cells, so a list can hold fewer names, or
        // none. A library of 450 gives lists over 200, 200 and 50 cells.
        for (size_t next = 0; next < library.size();) {
            std::vector<QString> names;
            while (next < library.size() && names.size() < size_t(kOldStyleLibraryBatch)) {
                if (fingerprints.has(library[next])) names.push_back(library[next]);
                ++next;
            }
            batches.push_back(std::move(names));
        }
        run.progress.set_caption(QStringLiteral("pairscan of %1 new %2 side %3 extracts with each other and batch 1")
                                     .arg(n)
                                     .arg(side, aspect));
        // Running side by side needs more than one thread and more than one list; otherwise the
        // lists run one after another.
        if (run.workers().threads() > 1 && batches.size() > 1) {
            if (!scan_side_by_side(in, plan, batches)) return;
        } else {
            for (size_t batch = 0; batch < batches.size(); ++batch) {
                // The same library list file is rewritten for each batch before its run.
                if (!write_list_or_report(in, library_path, batches[batch], plan)) return;
                if (!run_scan(in, plan, batch == 0, int(batch))) return;
                run.ui.pump_events();
                // With a library of 450 and the second list holding 200 names, progress is (200 +
                // 200 × 1) / 450.
                run.progress.set_progress(double(batches[batch].size() + size_t(kOldStyleLibraryBatch) * batch) /
                                          double(library.size()));
                if (batch + 1 < batches.size()) {
                    // The caption names the next batch one-based, which is batch + 2.
                    if (n == 1)
                        run.progress.set_caption(
                            QStringLiteral("pairscan of new %1 side %2  extract with batch %3 of library extracts")
                                .arg(side, aspect)
                                .arg(batch + 2));
                    else
                        run.progress.set_caption(
                            QStringLiteral("pairscan of %1 new %2 side %3 extracts with batch %4 of library extracts")
                                .arg(n)
                                .arg(side, aspect)
                                .arg(batch + 2));
                }
            }
        }
    }
    run.progress.set_caption(QStringLiteral("completed pairscan for %1, %2").arg(aspect, side));
}

void compare_old_style(CompareRun& run, const QString& program) {
    // The step keeps the program path for every aspect and side of the run.
    OldStyleStep step(program);
    run_compare_frame(run, old_style_frame_spec(run.state.algy_letters.pairscan), loaded_aspects(run.state), step);
}

}  // namespace tavrin
