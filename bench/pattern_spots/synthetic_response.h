#pragma once
// Synthetic 256 by 256 response maps shaped like those of the wavelet correlation:
// a labyrinth of stripes (band-passed noise) or a field of dots, inside a flat frame of
// the border width, rescaled to 0..254 with the maximum exactly 254.
#include <algorithm>
#include <cstddef>
#include "shared/grid.h"
#include "shared/numeric_types.h"

namespace tavrin::bench {

struct SyntheticResponse {
    Grid<Single> map;
    double mean = 0;
    double sd = 0;
};

SyntheticResponse striped_response(unsigned seed, double wavelength);
SyntheticResponse dotted_response(unsigned seed, int dot_count, double radius);

// Grey extracts (0..255) of the same patterns, for the pattern numerics to correlate.
Grid<double> striped_extract(unsigned seed, double wavelength);
Grid<double> dotted_extract(unsigned seed, int dot_count, double radius);

}  // namespace tavrin::bench
