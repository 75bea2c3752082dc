/*
 * Extracts chosen pictures of a sample project with no visible window, following the steps an
 * operator takes. extract_library_cells makes one LibraryExtractor, which opens the project
 * database, lists the pictures waiting for extraction and makes the work folder; it then calls
 * extract for each picture in turn. Each extract loads the settings and aspect row, runs the
 * extraction workbench on computed marks, saves the pattern files and sets the picture's
 * automatch. Every failure throws std::runtime_error naming the cell, usually with the last
 * message the headless port caught, so the run stops at the first picture that fails.
 */
#include "library_extracts.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include "main/settings/read_aspect_row.h"
#include "main/settings/settings_file.h"
#include "pattern/edge_distance.h"
#include "pattern/extract_file_saver.h"
#include "pattern/extract_processing.h"
#include "pattern/liquid_fill.h"
#include "pattern/pattern_workspace.h"
#include "pattern/seed_triangles.h"
#include "pattern/spot_dilation.h"
#include "pattern/spot_edits.h"
#include "pattern/spot_stage.h"
#include "pattern/wavelet_bank.h"
#include "pattern/window_logic/pattern_window.h"
#include "headless_ui_port.h"
#include "sample_marks.h"
#include "shared/database/open_database.h"
#include "shared/database/project_queries.h"
#include "shared/shared_state.h"
#include "shared/work_folder.h"
#include "workbench/core/workbench_session.h"

namespace tavrin::sample {

namespace {

[[noreturn]] void fail(const QString& cell, const QString& why) {
    throw std::runtime_error(("cannot extract the library picture " + cell + ": " + why).toStdString());
}

class LibraryExtractor {
public:
    explicit LibraryExtractor(const LibraryExtractJob& job) : job_(job) {
        state_->folders.data_folder = job.folder;
        // job.folder is joined to "newpic/" with no separator added, so it must already end with
        // one.
        state_->folders.newpics_folder = job.folder + "newpic/";
        const OpenDatabaseResult r =
            open_database_and_aspects({job.folder, state_->folders.newpics_folder, job.database}, *state_, db_);
        // Only whether the database opened is checked; the error text is used only in the failure
        // message.
        if (!r.opened) throw std::runtime_error(("cannot open the sample database: " + r.error).toStdString());
        queries_ = std::make_unique<ProjectQueries>(db_);
        queries_->prepare_queries({});
        // The pictures waiting for extraction are copied once, here, so only those can be
        // extracted later.
        for (const ImageRecord& rec : queries_->images_to_extract()) records_.push_back(rec);
        // The sample's algy table sets every letter, so every file is written.
        state_->algy_letters = {"a", "c", "s", "h", "k"};
        state_->border_width = 12;  // as the extraction run sets it at its Start press
        if (const QString e = make_work_folder(job.folder); !e.isEmpty()) throw std::runtime_error(e.toStdString());
    }

    void extract(const LibraryPicture& p) {
        // A cell that was not waiting for extraction when the extractor was built fails here.
        const auto rec = std::find_if(records_.begin(), records_.end(), [&](const ImageRecord& r) { return r.cell == p.cell; });
        if (rec == records_.end()) fail(p.cell, QStringLiteral("it is not waiting for extraction"));
        load_settings(*rec);
        accept_extract(p, *rec);
        save_pattern(p.cell);
        queries_->set_automatch(p.cell, QStringLiteral("L"));
    }

private:
    void load_settings(const ImageRecord& rec) {
        if (const auto e = read_settings_file(state_->settings, job_.folder)) fail(rec.cell, *e);
        if (const auto e = read_aspect_row(*queries_, rec.aspect, state_->settings)) fail(rec.cell, *e);
        // The filter bank is rebuilt only when the aspect differs from the last picture's.
        // Settings are reread for every picture, but consecutive pictures of one aspect reuse the
        // bank.
        if (rec.aspect != bank_aspect_) {
            try {
                rebuild_filter_bank(*ws_, state_->settings);
            } catch (const FilterBankError& e) {
                fail(rec.cell, QString::fromUtf8(e.what()));
            }
            bank_aspect_ = rec.aspect;
        }
    }

    // The extraction window: load, mark, fit, extract, OK (which writes the drawing
    // file and the picture's extract fields).
    void accept_extract(const LibraryPicture& p, ImageRecord& rec) {
        // Reset so that flags left by the previous picture cannot mark this one as accepted or
        // masked.
        state_->extract.has_mask = false;
        state_->extract.scrapped = false;
        state_->extract.accepted = false;
        const AnimalPattern pattern = make_pattern(p.kind, p.seed);
        const PhotoPose pose = pose_for_photo(p.seed, p.photo, 800);
        // A database error is returned as text instead of thrown, and an empty text means the
        // fields were written.
        workbench::RecordWriter writer = [this, &rec](const ExtractFields& f) -> QString {
            try {
                queries_->write_extract_fields(rec.cell_no, f);
            } catch (const DatabaseError& e) {
                return e.message();
            }
            return {};
        };
        workbench::WorkbenchSession session(*state_, ui_);
        if (!session.load(rec, kMarkingBox, writer)) fail(rec.cell, ui_.last_message);
        mark_fit_and_extract(session, operator_marks(pattern, pose), render_height(pattern, pose));
        session.ok_click();
        // OK can decline without showing a message; a fixed reason is used then.
        if (!state_->extract.accepted) fail(rec.cell, ui_.last_message.isEmpty() ? QStringLiteral("OK did not accept the extract") : ui_.last_message);
        // The distance map is reset to 100 everywhere and recomputed only when there is a mask and
        // do_blankdist is set.
        state_->distance_map.fill(100.0f);
        if (state_->extract.has_mask && state_->settings.do_blankdist) edge_distance_map(*state_);
    }

    static int render_height(const AnimalPattern& pattern, const PhotoPose& pose) {
        return render_photo(pattern, pose).height();
    }

    // The pattern window at its opening settings: the stage at the default depth, the
    // first min(count, show_n_spots) spots, seeds placed, then "Save extract".
    void save_pattern(const QString& cell) {
        prepare_working_extract(*state_);
        try {
            analyse_working_extract(*state_, *ws_, &ui_);
        } catch (const FilterBankError& e) {
            fail(cell, QString::fromUtf8(e.what()));
        }
        // When the spot tools do not open, v stays 0 and dilation stays empty, so the files are
        // saved with no counted spots.
        int v = 0;
        std::optional<DilationImages> dilation;
        const Settings& s = state_->settings;
        if (opens_spot_tools(*state_)) {
            clear_seed_exclusions(state_->spot_table);
            state_->seed_sets.seed_set_count = 0;
            LiquidFill fill;
            // The default depth is clamped into kAvgDepthMin..kAvgDepthMax before the spot stage
            // runs.
            run_spot_stage(*state_, std::clamp(int(s.avg_depth_default), kAvgDepthMin, kAvgDepthMax), fill);
            // For example, 40 spots with show_n_spots of 25 give v = 25, and 10 spots give v = 10.
            v = std::min(int(state_->spot_table.spot_count), int(s.show_n_spots));
            place_seeds(state_->spot_table, v, int(s.show_n_spots), state_->border_width, state_->seed_sets);
            dilation = dilate_spots(state_->spot_table, v, dilation_radius(s.dilate_proportion, v));
        }
        ExtractFileJob job;
        job.cell = cell;
        job.counted_spots = v;
        job.dilation = dilation ? &*dilation : nullptr;
        job.key_points.tools_folder = job_.tools_folder;
        job.key_points.work_folder = work_folder_of(job_.folder);
        try {
            // Anything but Saved is a failure. A ProgramEnded thrown from the save is also
            // reported as a failure of this cell.
            if (save_extract_files(*state_, job, ui_) != SaveOutcome::Saved) fail(cell, ui_.last_message);
        } catch (const ProgramEnded&) {
            fail(cell, ui_.last_message);
        }
    }

    const LibraryExtractJob& job_;
    std::unique_ptr<SharedState> state_ = std::make_unique<SharedState>();
    ProjectDatabase db_;
    std::unique_ptr<ProjectQueries> queries_;
    std::vector<ImageRecord> records_;
    HeadlessUiPort ui_;
    std::unique_ptr<PatternWorkspace> ws_ = std::make_unique<PatternWorkspace>();
    QString bank_aspect_;
};

}  // namespace

void extract_library_cells(const LibraryExtractJob& job) {
    LibraryExtractor extractor(job);
    int done = 0;
    for (const LibraryPicture& p : job.pictures) {
        // Progress is reported before each picture with the count already done, so the first call
        // of three reads 0 of 3.
        if (job.progress) job.progress(done, int(job.pictures.size()), p.cell);
        // The first exception leaves the loop, and the pictures after it are not extracted.
        extractor.extract(p);
        ++done;
    }
}

}  // namespace tavrin::sample
