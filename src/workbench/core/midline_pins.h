#pragma once
// The special-point pins placed from the dorsal midline: each pin at a fixed fraction
// of the midline's length, the paired ones offset to either side of it.
#include <array>
#include "outside/morphan/known_points.h"

namespace tavrin::workbench {

struct MidlineFractions {
    double f[4];
    double k[3];  // side offsets of pins 2/3, 4/5, 6/7 in midline lengths
};
// (0.001, 0.14, 0.7, 0.93) with k (0.09, 0.09, 0.04) when `tailbase` is on, else
// (0.425, 0.5, 0.8, 0.96) with k (0.0475, 0.063, 0.013).
MidlineFractions midline_fractions(bool tailbase);

struct MidlineGeometry {
    double length = 0;                                      // midline_length
    std::array<double, KnownPoints::kMaxPoints> segment{};  // segment i: point i-1 to i
    int projection_start = 0;
};

// Midline length and segment lengths of the midline of `kp`.
MidlineGeometry measure_midline(const KnownPoints& kp);

// Places special points 0 .. 7 from the midline and marks pins 0 .. special_count - 1
// placed. A midline of fewer than two points or of zero length places nothing and
// returns false (the geometry is still measured).
bool place_pins_from_midline(KnownPoints& kp, bool tailbase, int special_count, MidlineGeometry& geo);

}  // namespace tavrin::workbench
