#pragma once
// What the pattern window draws, as plain values: the persistent image of a picture box
// and the circles drawn over it. Picture coordinates are the box's own pixels, x = column
// and y = row of the grid drawn in it, so grid cell (r, c) is pixel (c, r).
#include <cstdint>
#include "shared/grid.h"

namespace tavrin {

struct Colour {
    int r = 0;
    int g = 0;
    int b = 0;
    bool operator==(const Colour&) const = default;
};

inline constexpr Colour kRed{255, 0, 0};
inline constexpr Colour kGreen{0, 255, 0};
inline constexpr Colour kBlue{0, 0, 255};
inline constexpr Colour kYellow{255, 255, 0};
inline constexpr Colour kCyan{0, 255, 255};
inline constexpr Colour kMagenta{255, 0, 255};
inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kWhite{255, 255, 255};

// Packed 0xRRGGBB, the way the widgets take it.
inline std::uint32_t packed(Colour c) { return std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | std::uint32_t(c.b); }
inline Colour unpacked(std::uint32_t p) { return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)}; }

// A persistent image: pixel (x, y), both from 1, is pixels(y, x). Pixel 0 of either
// axis is never drawn; the box's background shows there.
struct Picture {
    Grid<std::uint32_t> pixels;

    int width() const { return pixels.cols(); }
    int height() const { return pixels.rows(); }
    Colour at(int x, int y) const { return unpacked(pixels(y, x)); }
    bool operator==(const Picture&) const = default;
};

struct Circle {
    double x = 0;
    double y = 0;
    double radius = 0;
    Colour colour;
    int width = 2;  // pen width in pixels
    bool operator==(const Circle&) const = default;
};

}  // namespace tavrin
