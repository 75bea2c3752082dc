#include "extract_file_saver.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <optional>
#include "compnew_file.h"
#include "extract_bytes.h"
#include "extract_paths.h"
#include "file_io.h"
#include "staged_files.h"
#include "fingerprint_request.h"
#include "outside/printkeep/fingerprint_format.h"
#include "shared/shared_state.h"
#include "shared/ui_port.h"
#include "spot_edits.h"

namespace tavrin {

namespace {

struct Plan {
    bool raw = false, keys = false, compnew = false, fingerprint = false;
    QString compnew_path;
    std::optional<NameBuffer> fp_cell, fp_path;
};

// Everything that can refuse the save, before anything is written.
QString plan_save(const SharedState& state, const ExtractFileJob& job, Plan& plan) {
    const QString& data = state.folders.data_folder;
    const Settings& s = state.settings;
    if (QString e = cell_name_error(job.cell); !e.isEmpty()) return e;
    if (data.isEmpty() || !data.endsWith(u'/')) return QStringLiteral("No data folder is set.");
    plan.raw = QFileInfo(raw_extract_folder(data)).isDir();
    plan.keys = state.algy_letters.key_points();
    plan.compnew = state.algy_letters.new_style() && s.show_n_spots > 0;
    plan.fingerprint = state.algy_letters.old_style();
    if (plan.compnew) {
        if (QString e = library_name_error(s.library_name); !e.isEmpty()) return e;
        if (QString e = check_compnew_spots(state.spot_table, job.counted_spots); !e.isEmpty()) return e;
        plan.compnew_path = compnew_file_path(data, s.library_name, job.cell);
    }
    if (plan.fingerprint) {
        if (QString e = fingerprint_path_error(data, job.cell); !e.isEmpty()) return e;
        plan.fp_cell = string_to_bytes(job.cell);
        plan.fp_path = string_to_bytes(fingerprint_path(data, job.cell));
        if (!plan.fp_cell || !plan.fp_path)  // the cell name is checked above: no NUL gets here
            return QStringLiteral("The fingerprint file name %1 cannot be handed to the fingerprint writer.")
                .arg(fingerprint_path(data, job.cell));
    }
    return {};
}

// The fingerprint writer answers with a number; the operator reads what it means.
QString fingerprint_failure(Long result, int system_error, const QString& path) {
    QString what;
    switch (result) {
        case printkeep::kWriteFailed:
            what = QStringLiteral("the fingerprint file %1 could not be written: %2")
                       .arg(path, system_error ? QString::fromLocal8Bit(std::strerror(system_error))
                                               : QStringLiteral("no reason given"));
            break;
        case printkeep::kBadParameters: what = QStringLiteral("the fingerprint parameters were refused"); break;
        case printkeep::kBadName: what = QStringLiteral("the fingerprint file name %1 was refused").arg(path); break;
        case printkeep::kBadImage: what = QStringLiteral("the extract could not be made into a fingerprint"); break;
        default: what = QStringLiteral("the fingerprint writer failed"); break;
    }
    return QStringLiteral("extract not saved, error %1: %2.").arg(result).arg(what);
}

[[noreturn]] void fail(UiPort& ui, const QString& text) {
    ui.message(text, MsgButtons::Ok, MsgIcon::Exclamation);
    ui.end_program();
}

void check(UiPort& ui, const QString& error) {
    if (!error.isEmpty()) fail(ui, error);
}

}  // namespace

SaveOutcome save_extract_files(SharedState& state, const ExtractFileJob& job, UiPort& ui) {
    Plan plan;
    if (QString e = plan_save(state, job, plan); !e.isEmpty()) {
        ui.message(QStringLiteral("extract not saved: ") + e, MsgButtons::Ok, MsgIcon::Exclamation);
        return SaveOutcome::Refused;
    }
    const QString& data = state.folders.data_folder;
    const Settings& s = state.settings;

    // Every new file is made whole and synced beside its place first and only then put
    // in place, so a save that fails on the way (a full disk, a failed generator, a
    // failed rename) leaves the cell's earlier files as they were, none of them missing
    // or mixed with new ones. The caller marks the cell pending only after this returns,
    // when the whole set is on the disk: a power cut never leaves a pending cell with
    // empty files.
    StagedFiles staged;
    if (plan.raw) check(ui, staged.write(raw_extract_path(data, job.cell), raw_extract_bytes(state.fft_input)));

    if (plan.keys) {
        check(ui, make_key_points(job.key_points, pgm_bytes(state.fft_input), ui));
        check(ui, ensure_folder(sift_key_folder(data)));
        check(ui, staged.move(work_file(job.key_points.work_folder, kKeyPointOutputName), sift_key_path(data, job.cell)));
    }

    if (plan.compnew) {
        const bool two_maps = is_two_map_pattern(s.pattern, s.all_green);
        std::optional<DilationImages> blank;  // no seeds placed: empty maps
        if (!job.dilation) blank.emplace();
        const CompnewExtract extract =
            build_compnew(block_means(state.fft_input, state.response_map, state.extract.mask, s.use_cell),
                          state.spot_table, job.counted_spots, state.seed_sets, job.dilation ? *job.dilation : *blank,
                          two_maps);
        check(ui, ensure_folder(QFileInfo(plan.compnew_path).absolutePath()));
        check(ui, staged.write(plan.compnew_path, encode_compnew(extract)));
    }

    // The fingerprint writer puts its file in place whole and synced by itself (its
    // folder is synced with the others in put_in_place); it goes after the others are
    // staged, so when it fails nothing new is in place yet, and its old file is kept so
    // that a failure after it can still bring it back.
    if (plan.fingerprint) {
        check(ui, ensure_folder(fingerprint_folder(data)));
        check(ui, staged.replaced_in_place(fingerprint_path(data, job.cell)));
        errno = 0;
        const Long result = request_fingerprint(
            *plan.fp_cell, *plan.fp_path,
            fingerprint_image(state.fft_input, state.response_map, state.extract.mask, s.use_cell));
        if (result != -1) fail(ui, fingerprint_failure(result, errno, fingerprint_path(data, job.cell)));
    }
    check(ui, staged.put_in_place());

    clear_seed_exclusions(state.spot_table);
    return SaveOutcome::Saved;
}

}  // namespace tavrin
