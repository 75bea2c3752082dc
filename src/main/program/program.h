#pragma once
// The whole program, put together: shared state, the project database and its
// queries, the main window, the mode driver and the hand-overs to the later
// subsystems, with the end hook that applies pending identity merges.
#include <QString>
#include <memory>
#include <optional>
#include "main/driver/mode_driver.h"
#include "main/driver/project_driver_database.h"
#include "main/window/form_main.h"
#include "compare/compare_run.h"
#include "pattern/pattern_workspace.h"
#include "pattern/window/pattern_window_on_form.h"
#include "shared/database/project_database.h"
#include "shared/database/project_queries.h"
#include "shared/mode_handovers.h"
#include "shared/shared_state.h"
#include "shared/ui_port.h"
#include "workbench/core/workbench_session.h"
#include "review/review_session.h"

namespace tavrin {

struct ProgramOptions {
    QString executable_folder;     // where DataFolder.txt is kept when it can be
    QString configuration_folder;  // else here
    std::optional<QSize> screen_pixels;
    // Threads that compare pairs: 0 means one per core (switch --threads).
    int compare_threads = 0;
};

class Program {
public:
    Program(UiPort& ui, ProgramOptions options);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    FormMain& window() { return *window_; }
    SharedState& state() { return state_; }
    ModeHandovers& handovers() { return handovers_; }
    ModeDriver& driver() { return *driver_; }
    ReviewSession& review() { return *review_; }
    ProjectDatabase& database() { return db_; }
    ProjectQueries& queries() { return queries_; }
    PatternWorkspace& pattern_workspace() { return pattern_; }

    // Applies the identity merges recorded in the database; the end hook of every way
    // the program ends.
    void apply_pending_merges();

private:
    QString open_database_and_aspects();
    void apply_merges_left_in_database();
    QString write_folders_file();
    QString read_settings_file();
    QString read_aspect_row(const QString& aspect);
    QString check_mode_needs(RunMode mode);
    void wire_handovers();
    CompareRun& compare_run();
    // Why the comparison run of the press did not compare (CompareRun::not_run_reason).
    QString compare_not_run() const;
    CompareOptions compare_options() const;

    UiPort& ui_;
    ProgramOptions options_;
    int merges_checked_generation_ = -1;
    SharedState state_;
    ProjectDatabase db_;
    ProjectQueries queries_{db_};
    ProjectDriverDatabase driver_db_{queries_};
    PatternWorkspace pattern_;
    // The extraction window's state lives for the whole run: samples and the outline
    // switch carry over from one picture to the next.
    workbench::WorkbenchSession workbench_{state_, ui_};
    ModeHandovers handovers_;
    std::unique_ptr<FormMain> window_;
    std::unique_ptr<ModeDriver> driver_;
    // Declared after the window it draws on, so it goes first.
    std::unique_ptr<ReviewSession> review_;
    std::unique_ptr<CompareProgress> progress_;
    std::unique_ptr<CompareRun> compare_run_;
    // Why the last comparison run stopped before it compared anything, kept when it
    // closes: the press asks after its drivers have run.
    QString last_not_run_;
    std::unique_ptr<ExtractRecord> extract_record_;
    std::unique_ptr<PatternWindowOnForm> pattern_window_;
};

}  // namespace tavrin
