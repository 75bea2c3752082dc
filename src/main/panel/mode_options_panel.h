#pragma once
// The mode options panel: the handlers that show and hide the settings that matter
// for the chosen mode, keep "combine" and the review's setup button in step, fill the
// aspect and side lists of a multi-core instance and bound the batch size.
#include <functional>
#include "shared/main_controls.h"
#include "shared/run_mode.h"
#include "shared/shared_state.h"

namespace tavrin {

class ModeOptionsPanel {
public:
    ModeOptionsPanel(MainControls& controls, const SharedState& state, std::function<void()> open_database_and_aspects)
        : c_(controls), state_(state), open_database_and_aspects_(std::move(open_database_and_aspects)) {}

    void option_clicked(RunMode mode);
    void chkComb_click();
    void chkStan_click();
    void chkMultiCore_click();
    void cmbAspect_click();
    void txtNumPend_change();

    static constexpr int kMaxBatchSize = 200;

private:
    MainControls& c_;
    const SharedState& state_;
    std::function<void()> open_database_and_aspects_;
};

// The batch size as the box's text reads: its leading digits; none when the text does
// not begin with a digit. Very long digit runs read as "more than the maximum".
std::optional<int> leading_number(const QString& text);

}  // namespace tavrin
