#pragma once
// Width of the progress fill inside its frame: 1 % of the frame at 0, 99 % at 1.
#include <cmath>

namespace tavrin {

// A fraction outside 0..1 (a raw score shown in the bar) is held to the nearer
// end, and a NaN counts as 0, so the fill never leaves its frame.
inline double progress_fill_width(double fraction, double inner_width) {
    if (std::isnan(fraction)) fraction = 0;
    fraction = fraction < 0 ? 0 : (fraction > 1 ? 1 : fraction);
    return (fraction * 0.98 + 0.01) * inner_width;
}

}  // namespace tavrin
