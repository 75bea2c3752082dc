/*
 * Turns the analysis grids into Pictures of packed pixels, and the spot and seed tables into
 * circles. Every grid value passes through channel, which rounds it and clips it to 0..255. Grids
 * and pictures are both addressed from 1, and cell (r, c) becomes pixel (r, c).
 */
#include "pattern_pictures.h"

#include <algorithm>
#include <cmath>

namespace tavrin {

namespace {

int channel(double v) {
    // NaN and infinities give 0. Otherwise 2.5 gives 2, 3.5 gives 4, -7 gives 0 and 300 gives 255.
    if (!std::isfinite(v)) return 0;
    return int(std::clamp(std::nearbyint(v), 0.0, 255.0));  // halves to even
}

template <class T>
Picture grey_of(const Grid<T>& values) {
    // The picture has the grid's size, and every cell becomes grey g, g, g.
    Picture p{Grid<std::uint32_t>(values.rows(), values.cols())};
    for (int r = 1; r <= values.rows(); ++r)
        for (int c = 1; c <= values.cols(); ++c) {
            const int g = channel(double(values(r, c)));
            p.pixels(r, c) = packed({g, g, g});
        }
    return p;
}

Picture black_on_white(const Grid<Byte>& image) {
    // Starts all white; each nonzero byte turns its cell black.
    Picture p{Grid<std::uint32_t>(image.rows(), image.cols(), packed(kWhite))};
    for (int r = 1; r <= image.rows(); ++r)
        for (int c = 1; c <= image.cols(); ++c)
            if (image(r, c)) p.pixels(r, c) = packed(kBlack);
    return p;
}

}  // namespace

Picture colour_picture(const std::array<Grid<Integer>, 3>& planes) {
    const Grid<Integer>& red = planes[0];
    // The picture takes its size from the red plane, and the green and blue planes are read at the
    // same cells.
    Picture p{Grid<std::uint32_t>(red.rows(), red.cols())};
    for (int r = 1; r <= red.rows(); ++r)
        for (int c = 1; c <= red.cols(); ++c)
            p.pixels(r, c) = packed({channel(planes[0](r, c)), channel(planes[1](r, c)), channel(planes[2](r, c))});
    return p;
}

Picture grey_picture(const Grid<double>& values) { return grey_of(values); }
Picture grey_picture(const Grid<Single>& values) { return grey_of(values); }

Picture stripe_picture(const Grid<Single>& response, const Grid<Byte>& stripe_image) {
    Picture p = grey_of(response);
    // Only the overlap of the two grids is walked, so a stripe image of another size marks just
    // the common cells.
    for (int r = 1; r <= std::min(response.rows(), stripe_image.rows()); ++r)
        for (int c = 1; c <= std::min(response.cols(), stripe_image.cols()); ++c)
            if (stripe_image(r, c)) p.pixels(r, c) = packed(kBlue);
    return p;
}

Picture fill_picture(const Grid<Byte>& preview) { return black_on_white(preview); }
Picture dilation_picture(const DilationImage& image) { return black_on_white(image); }

Colour spot_colour(Single type) {
    // Exact comparisons on a Single: 1.5 or 2 both fall through to cyan.
    if (type == 1) return kRed;
    if (type == 3) return kBlue;
    return kCyan;
}

std::vector<Circle> counted_spot_circles(const SpotTable& spots, int v) {
    std::vector<Circle> out;
    // At most spot_count circles are made, and v of 0 or less gives none. Each circle's x is the
    // column and its y the row.
    for (int k = 1; k <= std::min(v, spots.spot_count); ++k) {
        const Spot& s = spots[k];
        out.push_back({s.col, s.row, kSpotCircleRadius, spot_colour(s.type)});
    }
    return out;
}

namespace {
// Nine entries; set 9 repeats red and is told apart from set 1 by its radius of 2 against 18.
constexpr Colour kSeedColours[SeedSets::kCapacity] = {kRed, kGreen, kBlue, kYellow, kCyan, kMagenta, kBlack, kWhite, kRed};
constexpr int kSeedRadii[SeedSets::kCapacity] = {18, 16, 14, 12, 10, 8, 6, 4, 2};
}  // namespace

// s is clamped, so 0 gets set 1's red and 12 gets set 9's.
Colour seed_colour(int s) { return kSeedColours[std::clamp(s, 1, SeedSets::kCapacity) - 1]; }
int seed_radius(int s) { return kSeedRadii[std::clamp(s, 1, SeedSets::kCapacity) - 1]; }

std::vector<Circle> seed_circles(const SpotTable& spots, const SeedSets& seeds) {
    std::vector<Circle> out;
    // seed_set_count is capped at the capacity, and any spot index outside 1..spot_count is
    // skipped.
    for (int s = 1; s <= std::min(seeds.seed_set_count, SeedSets::kCapacity); ++s)
        for (Integer k : seeds.sets[size_t(s - 1)]) {
            if (k < 1 || k > spots.spot_count) continue;
            out.push_back({spots[k].col, spots[k].row, double(seed_radius(s)), seed_colour(s)});
        }
    return out;
}

}  // namespace tavrin
