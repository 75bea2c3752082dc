#include "title_fade.h"
#include <cmath>

namespace tavrin {

FadeTick fade_tick(double f) {
    // Halves round to even, like every conversion to a whole number in this program.
    auto channel = [](double v) { return int(std::nearbyint(v)); };
    FadeTick t;
    t.colour = {channel(f * 192), channel(f * 192), channel((1 - f) * 255 + f * 192)};
    double step = f < 0.5 ? 0.05 : (f < 0.75 ? 0.03 : 0.01);
    t.next_level = f + step;
    t.ended = t.next_level >= 1;
    if (t.ended) t.colour = kWindowGrey;
    return t;
}

}  // namespace tavrin
