#pragma once
// The Start / "Next image" button: the spine of every run. A press captioned "Start"
// prepares the chosen mode and dispatches; a press captioned "Next image" steps the
// extraction loop or the review. The caption and the selected option are the
// driver's only state between presses.
#include <functional>
#include <vector>
#include "driver_database.h"
#include "extraction_loop.h"
#include "shared/main_controls.h"
#include "shared/mode_handovers.h"
#include "shared/run_mode.h"
#include "shared/shared_state.h"
#include "shared/ui_port.h"

namespace tavrin {

// The steps of every press that belong to the settings and database layers. Each
// returns a message for the operator when it failed, else an empty text.
struct PressSteps {
    // Takes the folder boxes into shared state, reopens the database, reloads aspects.
    // Fails when no project database is open afterwards; the press stops.
    std::function<QString()> open_database_and_aspects;
    // Rewrites DataFolder.txt from the shared folder values; a failure is reported and
    // the press goes on.
    std::function<QString()> write_folders_file;
    // Reads korvix.ini from the data folder; a bad file changes nothing and stops the
    // press, so nothing runs on settings the operator did not mean.
    std::function<QString()> read_settings_file;
    // Loads one aspect's row of table `aspects` into the settings.
    std::function<QString(const QString& aspect)> read_aspect_row;
    // What the chosen mode needs before it starts: the work folder and the outside
    // programs for the algorithm letters just read. A failure stops the press before
    // anything is changed.
    std::function<QString(RunMode mode)> check_mode_needs;
    // Why the comparison run of this press (batch compare or test) stopped before it
    // compared anything (the operator has been told); empty while it may compare, after
    // a run that compared, or when there was no run.
    std::function<QString()> compare_not_run;
};

class ModeDriver {
public:
    ModeDriver(SharedState& state, UiPort& ui, MainControls& controls, DriverDatabase& db,
               const ModeHandovers& handovers, PressSteps steps);

    // cmdStart Click.
    void cmdStart_click();

    ExtractionLoop& extraction_loop() { return loop_; }

    static constexpr const char* kWaitingSuffix = " records waiting for visual checking will be compared";

private:
    bool preamble();
    bool report(const QString& error);
    void setup_press(RunMode mode);
    void step_press(RunMode mode);
    void refill_compids();
    void fill_cell_lookup();
    void read_algy_letters();
    bool multi_core_choice_complete(RunMode mode);
    QString fingerprint_depth_error(const ImageRecords& records) const;
    void run_batch_compare(const std::vector<const char*>& setup_shown);
    void show_batch_compare_done();
    // `title` says what did not run and why.
    void offer_setup_again(const QString& title, const std::vector<const char*>& setup_shown);
    void require(const ModeHandovers::Entry& entry, const QString& piece);

    SharedState& state_;
    UiPort& ui_;
    MainControls& c_;
    DriverDatabase& db_;
    const ModeHandovers& handovers_;
    PressSteps steps_;
    ExtractionLoop loop_;
};

}  // namespace tavrin
