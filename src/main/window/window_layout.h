#pragma once
// The start-up layout of the main window: scales the review pictures to the screen
// and places the extract and review controls relative to them. Pure arithmetic on
// design places, so it is tested without a display.
#include <QString>
#include <map>
#include "control_table.h"
#include "shared/numeric_types.h"

namespace tavrin {

// A window-system pixel is 15 twips (96 dots per inch); the layout rules and the
// extraction window's sizing work in twips.
inline constexpr int kTwipsPerPixel = 15;

struct ScreenTwips {
    Long width = 0;
    Long height = 0;
};

// The screen's size in twips. Kept as 32-bit values: a 16-bit twip count overflows on
// screens wider or taller than 2184 pixels.
ScreenTwips screen_twips(int width_pixels, int height_pixels);

// 12000 when 1.5 times the height exceeds the width, else 10750.
double picture_divisor(const ScreenTwips& screen);

using Places = std::map<QString, Place>;

// The design places of every control in the table.
Places design_places();

// Applies the Load layout rules to `places` in their fixed order.
void apply_load_layout(Places& places, const ScreenTwips& screen);

}  // namespace tavrin
