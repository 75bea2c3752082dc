#pragma once
// Correlation of the working extract with the wavelet filter bank into the response
// map (scaled to 0..254) and its statistics.
#include "pattern/fourier_transform.h"
#include "pattern/spectrum.h"
#include "pattern/wavelet_bank.h"
#include "shared/grid.h"
#include "shared/numeric_types.h"

namespace tavrin {

struct SharedState;

struct CorrelationOptions {
    bool sum_correl = false;  // summed mode; otherwise extreme mode
    bool black = false;       // the aspect's pattern contains "black" (dark features)
    int border_width = 12;    // frame left out of the extreme mode
};

struct ResponseStats {
    double mean = 0;  // over the cells other than 254; 0 when there are none
    double sd = 0;    // sample deviation over those cells; 0 when fewer than two
};

struct CorrelationResult {
    ResponseStats stats;
    int slots_walked = 0;        // slots whose product was formed
    int radii_walked = 0;
    bool stopped_early = false;  // summed mode ended at a radius that smoothed the map
};

// The response of one slot: inverse transform of conj(W)·F divided by r², its four
// quadrants swapped so that a feature's response lies at the feature.
void slot_response(FourierTransform& fft, const WaveletSlot& slot, const RealSpectrum& extract_spectrum,
                   Grid<float>& out);

// Scales the map to 0..254 (the cells at the maximum become exactly 254). A flat map has
// no scale and becomes 0 everywhere (flat to within 1e-6 of its size counts as flat).
void rescale_response(Grid<float>& map);

// Mean and sample deviation of the cells whose value is not 254.
ResponseStats response_statistics(const Grid<float>& map);

// distance_map: distance of each cell from the nearest masked edge (100 = far);
// mask: -1 masked. Both in working orientation. Throws FilterBankError for an empty
// bank.
CorrelationResult correlate_with_wavelets(FourierTransform& fft, const WaveletBank& bank,
                                          const RealSpectrum& extract_spectrum, const Grid<float>& distance_map,
                                          const Grid<Integer>& mask, const CorrelationOptions& options,
                                          Grid<float>& response_map);

// The same on the program's state: reads sum_correl, pattern, border_width,
// distance_map and the extract mask; writes response_map, response_mean, response_sd.
CorrelationResult correlate_with_wavelets(SharedState& state, FourierTransform& fft, const WaveletBank& bank,
                                          const RealSpectrum& extract_spectrum);

}  // namespace tavrin
