#pragma once
// The pictures and circles of the pattern window, built from the analysis grids.
#include <array>
#include <vector>
#include "pattern/bit_map.h"
#include "picture.h"
#include "shared/numeric_types.h"
#include "shared/spot_table.h"

namespace tavrin {

// Cell (r, c) drawn at pixel (c, r) in the colour of its three planes (R, G, B); plane
// values outside 0..255 are clipped.
Picture colour_picture(const std::array<Grid<Integer>, 3>& planes);
// Grey RGB(g, g, g), g the value rounded to the nearest whole number (halves to even),
// clipped to 0..255.
Picture grey_picture(const Grid<double>& values);
Picture grey_picture(const Grid<Single>& values);
// The response in grey with the cells of the stripe image in blue.
Picture stripe_picture(const Grid<Single>& response, const Grid<Byte>& stripe_image);
// What the liquid fill painted: black on white.
Picture fill_picture(const Grid<Byte>& preview);
// A dilation image: black discs on white.
Picture dilation_picture(const DilationImage& image);

// Spot colours on the extract picture: type exactly 1 red, exactly 3 blue, any other
// (2, or an averaged 1.5) cyan.
Colour spot_colour(Single type);
inline constexpr double kSpotCircleRadius = 4;
inline constexpr double kAddedSpotRadius = 3;
// Circles of the counted spots 1..v at (column, row).
std::vector<Circle> counted_spot_circles(const SpotTable& spots, int v);

// Seed set s (1..9): its colour and circle radius.
Colour seed_colour(int s);
int seed_radius(int s);
// The three vertex spots of every stored set, in the set's colour and radius.
std::vector<Circle> seed_circles(const SpotTable& spots, const SeedSets& seeds);

}  // namespace tavrin
