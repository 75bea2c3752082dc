/*
 * Runs the window-free steps for one accepted extract on the shared state. prepare_working_extract
 * comes first: it fills fft_input and turns the mask and distance map to match.
 * analyse_working_extract then detrends that grid, transforms it into the workspace spectrum and
 * correlates it with the bank. opens_spot_tools decides, from the algorithm letters and the shown
 * spot count, what follows.
 */
#include "pattern/extract_processing.h"

#include "pattern/extract_rescale.h"
#include "pattern/fourier_filter.h"
#include "pattern/working_orientation.h"
#include "shared/shared_state.h"
#include "shared/ui_port.h"

namespace tavrin {

std::array<Grid<Integer>, 3> prepare_working_extract(SharedState& state) {
    const QString& type = state.settings.cell_type;
    Extract& ex = state.extract;
    state.fft_input = in_working_orientation(ex.values, type);
    std::array<Grid<Integer>, 3> colour{in_working_orientation(ex.rgb[0], type),
                                        in_working_orientation(ex.rgb[1], type),
                                        in_working_orientation(ex.rgb[2], type)};
    if (!is_lateral(type)) {
        // The mask and distance map are turned in place, so a second call on the same extract
        // would turn them again.
        turn_quarter_clockwise(ex.mask);
        turn_quarter_clockwise(state.distance_map);
    }
    rescale_to_0_254(state.fft_input);
    return colour;
}

ExtractAnalysis analyse_working_extract(SharedState& state, PatternWorkspace& ws, UiPort* ui) {
    ExtractAnalysis out;
    // detrend_extract rewrites fft_input in place, so the transform sees the detrended grid.
    out.detrend = detrend_extract(ws.fft, state.fft_input, state.extract.mask);
    fft_extract(ws.fft, state.fft_input, ws.extract_spectrum);
    if (ui) ui->pump_events();
    if (pattern_is_none(state.settings)) {
        // No correlation runs here, so the response fields are zeroed for the steps that read
        // them.
        state.response_map.fill(0.0f);
        state.response_mean = 0;
        state.response_sd = 0;
    } else {
        out.correlation = correlate_with_wavelets(state, ws.fft, ws.bank, ws.extract_spectrum);
    }
    if (ui) ui->pump_events();
    return out;
}

bool opens_spot_tools(const AlgyLetters& letters, Integer show_n_spots) {
    return letters.new_style() && show_n_spots > 0;
}

bool opens_spot_tools(const SharedState& state) {
    return opens_spot_tools(state.algy_letters, state.settings.show_n_spots);
}

}  // namespace tavrin
