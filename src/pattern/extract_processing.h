#pragma once
// The window-free steps that take an accepted extract to its response map: working
// orientation, the 0..254 stretch, detrending, the forward transform and the wavelet
// correlation, and the choice between the spot tools and saving at once.
#include <array>
#include <optional>
#include "pattern/detrend.h"
#include "pattern/pattern_workspace.h"
#include "pattern/wavelet_correlation.h"
#include "shared/grid.h"
#include "shared/numeric_types.h"

namespace tavrin {

struct SharedState;
struct AlgyLetters;
class UiPort;

// Brings the extract into working orientation and stretches it: fft_input takes the
// extract values (turned unless the cell type is "lateral") scaled to 0..254; the
// extract mask and distance map are turned in place alike. Returns the colour planes in
// working orientation for display; the extract's own values and colours are untouched.
std::array<Grid<Integer>, 3> prepare_working_extract(SharedState& state);

struct ExtractAnalysis {
    DetrendResult detrend;
    std::optional<CorrelationResult> correlation;  // empty for the pattern "none"
};

// Detrends fft_input, transforms it into ws.extract_spectrum and correlates it with the
// bank unless the pattern is "none"; then response_map is cleared to 0 with mean and
// deviation 0, so no response of an earlier extract is taken for this one. Lets the
// window system handle waiting events after the transform and after the correlation
// when `ui` is given. Throws FilterBankError when the bank is empty.
ExtractAnalysis analyse_working_extract(SharedState& state, PatternWorkspace& ws, UiPort* ui);

// The spot tools open when a compnew letter (spot or correlation) is set and the aspect
// shows at least one spot; otherwise the extract is saved at once.
bool opens_spot_tools(const AlgyLetters& letters, Integer show_n_spots);
bool opens_spot_tools(const SharedState& state);

}  // namespace tavrin
