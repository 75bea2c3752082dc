#pragma once
// The extraction loop: each "Next image" press of the extraction modes takes the next
// picture waiting for extraction, loads its aspect's settings, rebuilds the wavelet
// filter bank when the aspect changed, shows the extraction window and acts on its
// outcome.
#include <functional>
#include <memory>
#include "driver_database.h"
#include "shared/main_controls.h"
#include "shared/mode_handovers.h"
#include "shared/shared_state.h"
#include "shared/ui_port.h"

namespace tavrin {

struct ExtractionRun {
    std::unique_ptr<ImageRecords> image_records;
    Integer extract_number = 0;
    Integer extract_total = 0;
    QString previous_aspect;  // carries over from run to run, like the filter bank
};

class ExtractionLoop {
public:
    using AspectRowReader = std::function<QString(const QString& aspect)>;

    ExtractionLoop(SharedState& state, UiPort& ui, MainControls& controls, const ModeHandovers& handovers,
                   AspectRowReader read_aspect_row)
        : state_(state), ui_(ui), c_(controls), handovers_(handovers), read_aspect_row_(std::move(read_aspect_row)) {}

    // The set-up press: the list opened, the count taken, the first row current.
    void start(std::unique_ptr<ImageRecords> records);
    void next_image_step(bool real_time);

    const ExtractionRun& run() const { return run_; }
    ImageRecords* image_records() { return run_.image_records.get(); }

private:
    void call(const ModeHandovers::Entry& entry, const QString& piece);

    SharedState& state_;
    UiPort& ui_;
    MainControls& c_;
    const ModeHandovers& handovers_;
    AspectRowReader read_aspect_row_;
    ExtractionRun run_;
};

// Calls a hand-over, or, when this build lacks it, tells the operator and ends the
// program (pending merges are applied by the end hook).
void call_handover(UiPort& ui, const ModeHandovers::Entry& entry, const QString& piece);

}  // namespace tavrin
