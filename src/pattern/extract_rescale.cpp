#include "pattern/extract_rescale.h"

namespace tavrin {

void rescale_to_0_254(Grid<double>& g) {
    double lo = 255.0, hi = 0.0;
    for (double v : g) {
        if (v < lo) lo = v;
        if (v > hi) hi = v;
    }
    if (!(hi > lo)) {
        g.fill(0.0);
        return;
    }
    // Divide first, so the extremes land exactly on 0 and 254.
    const double span = hi - lo;
    for (double& v : g) v = (v - lo) / span * 254.0;
}

}  // namespace tavrin
