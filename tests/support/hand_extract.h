#pragma once
// Comparator extracts made by hand for tests: spots at chosen places, block means from
// a picture function, dilation maps painted as discs and seed triangles picked from
// the spots, all in the layouts the comparators take.
#include <functional>
#include <random>
#include <vector>
#include "compare/extract_set.h"

namespace tavrin::testing {

struct HandSpot {
    double row = 0;
    double col = 0;
    double score = 100;  // 0..255
    int type = 2;        // 1 top map, 3 bottom map, 2 both
};

struct HandRect {  // cells rows r0..r1, columns c0..c1, inclusive
    int r0 = 0, c0 = 0, r1 = -1, c1 = -1;
    bool contains(int r, int c) const { return r >= r0 && r <= r1 && c >= c0 && c <= c1; }
};

struct HandExtractOptions {
    double dilation_radius = 6;
    std::vector<HandRect> masked;  // cells painted out
    std::function<bool(int, int)> masked_cell;  // more cells painted out, by (row, col)
    bool stripes = false;          // keep spot types and paint the bottom map
    int seed_sets = 4;             // triangles to pick (at most 9)
};

// `picture(row, col)` gives the grey value of a cell (0..254).
ComparatorExtract hand_extract(const std::vector<HandSpot>& spots, const std::function<double(double, double)>& picture,
                               const HandExtractOptions& options = {});

// A dark disc of radius 3 around each spot on a light ground: the picture of a dot
// pattern whose block means follow its spots.
std::function<double(double, double)> dot_picture(const std::vector<HandSpot>& spots);

// n spots spread over the grid (at least `spacing` cells apart), scores falling with
// the spot number as the spot stage sorts them, random types 1..3 when `typed`.
std::vector<HandSpot> random_spots(int n, std::mt19937& rng, double spacing = 10, bool typed = false);

// The spots moved by a similarity about the grid centre: p' = c + s R(angle) (p - c) + d.
std::vector<HandSpot> moved_spots(const std::vector<HandSpot>& spots, double d_row, double d_col, double angle = 0,
                                  double scale = 1);

}  // namespace tavrin::testing
