#pragma once
// The start screen's title fade: each timer tick moves the credit line's colour from
// blue towards the window's grey, faster at first, and reports when it has ended.
#include "shared/main_controls.h"

namespace tavrin {

inline constexpr Rgb kWindowGrey{192, 192, 192};
inline constexpr Rgb kTitleBlue{0, 0, 255};

struct FadeTick {
    Rgb colour;         // the title's colour drawn at this tick
    double next_level;  // fade level after the tick
    bool ended;         // the fade is over: stop the timer, hide the title, show set-up
};

// One tick at fade level f (0 at the start, 1 or more at the end).
FadeTick fade_tick(double f);

}  // namespace tavrin
