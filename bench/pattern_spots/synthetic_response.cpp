/*
 * Builds the synthetic 256 by 256 fields behind the bench maps and turns them into response maps
 * or grey extracts. labyrinth band-passes white noise and sharpens it with tanh, dot_field
 * subtracts Gaussian bumps at random centres, and both end with a blur of sigma 1. finish zeroes
 * the frame, rescales to 0..254 and takes the statistics. to_extract rescales the same field to
 * 0..255 without a frame. Fields are flat row-major vectors of n*n doubles, while finish writes a
 * Grid indexed from 1, so it shifts each index by one.
 */
#include "synthetic_response.h"

#include <cmath>
#include <random>
#include <vector>
#include "shared/helpers/random_draws.h"

namespace tavrin::bench {
namespace {

constexpr int n = kGridSize;
constexpr int border = 12;

using Field = std::vector<double>;

// Separable Gaussian blur with wrap-around.
Field blur(const Field& in, double sigma) {
    // The kernel reaches three sigma each way: sigma 2.4 gives radius ceil(7.2) = 8, so 17 taps.
    // They are normalised to sum 1, so a flat field stays flat.
    const int radius = int(std::ceil(3 * sigma));
    std::vector<double> k(size_t(2 * radius + 1));
    double total = 0;
    for (int i = -radius; i <= radius; ++i) total += k[size_t(i + radius)] = std::exp(-0.5 * i * i / (sigma * sigma));
    for (double& x : k) x /= total;
    Field tmp(in.size()), out(in.size());
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            double s = 0;
            // Adding n before % n wraps the column index. Column 0 with i = -8 reads column 248,
            // so the index stays non-negative while the radius is below n.
            for (int i = -radius; i <= radius; ++i) s += k[size_t(i + radius)] * in[size_t(r * n + (c + i + n) % n)];
            tmp[size_t(r * n + c)] = s;
        }
    // Second pass, down the columns of the row-blurred field. Two 1-D passes cost 2*(2r+1) taps
    // per cell instead of (2r+1)^2.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            double s = 0;
            for (int i = -radius; i <= radius; ++i) s += k[size_t(i + radius)] * tmp[size_t(((r + i + n) % n) * n + c)];
            out[size_t(r * n + c)] = s;
        }
    return out;
}

// The frame stays at the neutral value 0, then everything is rescaled to 0..254 and
// the mean and sample deviation are taken over the cells below 254.
SyntheticResponse finish(Field f) {
    double lo = 1e300, hi = -1e300;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            double& v = f[size_t(r * n + c)];
            // The frame is zeroed before lo and hi are taken, so 0 is inside the range and the
            // frame lands on a flat level after rescaling.
            if (r < border || r >= n - border || c < border || c >= n - border) v = 0;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    SyntheticResponse out{Grid<Single>(n, n), 0, 0};
    double sum = 0, sum2 = 0;
    int count = 0;
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) {
            // lo maps to 0 and hi maps to 254, so the largest cell is exactly 254.
            const Single v = Single((f[size_t((r - 1) * n + c - 1)] - lo) * 254.0 / (hi - lo));
            out.map(r, c) = v;
            // Cells at exactly 254 are left out of the statistics: the maximum itself and any ties
            // with it.
            if (v != 254.0f) {
                ++count;
                sum += v;
                sum2 += double(v) * v;
            }
        }
    out.mean = sum / count;
    // Sample deviation from running sums: (sum2 - sum*sum/count) / (count - 1).
    out.sd = std::sqrt((sum2 - sum * sum / count) / (count - 1));
    return out;
}

Grid<double> to_extract(const Field& f) {
    // Rescaled over the whole field, frame included, to 0..255.
    const auto [lo, hi] = std::minmax_element(f.begin(), f.end());
    Grid<double> g(n, n);
    for (size_t i = 0; i < f.size(); ++i) g.data()[i] = (f[i] - *lo) * 255.0 / (*hi - *lo);
    return g;
}

Field labyrinth(unsigned seed, double wavelength) {
    std::mt19937 rng(seed);
    NormalDraws noise(0, 1);
    Field white(size_t(n) * n);
    for (double& x : white) x = noise(rng);
    // A band-pass around the wavelength makes a labyrinth of stripes with ends and forks.
    const double s = wavelength / 5.0;
    const Field narrow = blur(white, s);
    const Field wide = blur(white, 2 * s);
    Field band(white.size());
    for (size_t i = 0; i < band.size(); ++i) band[i] = narrow[i] - wide[i];
    // Sharpen towards stripes, as the oriented filters do, and add a little grain.
    double peak = 0;
    for (const double x : band) peak = std::max(peak, std::abs(x));
    Field shaped(band.size());
    // Dividing by peak puts band in -1..1, and 3x inside tanh saturates most of it towards ±1,
    // which flattens the stripes.
    for (size_t i = 0; i < band.size(); ++i) shaped[i] = std::tanh(3 * band[i] / peak) + 0.05 * noise(rng);
    return blur(shaped, 1.0);
}

Field dot_field(unsigned seed, int dot_count, double radius) {
    std::mt19937 rng(seed);
    NormalDraws noise(0, 1);
    Field f(size_t(n) * n, 0.0);
    for (int k = 0; k < dot_count; ++k) {
        // Centres fall anywhere on the grid. Each bump is drawn in a box of 4 radii clipped to the
        // grid without wrapping, so dots near an edge are cut off.
        const double cr = draw_between(rng, 0, n);
        const double cc = draw_between(rng, 0, n);
        const int r0 = int(cr - 4 * radius), r1 = int(cr + 4 * radius);
        const int c0 = int(cc - 4 * radius), c1 = int(cc + 4 * radius);
        for (int r = std::max(0, r0); r <= std::min(n - 1, r1); ++r)
            for (int c = std::max(0, c0); c <= std::min(n - 1, c1); ++c) {
                const double d2 = (r - cr) * (r - cr) + (c - cc) * (c - cc);
                // Bumps are subtracted and overlapping dots add up, making darker spots.
                f[size_t(r * n + c)] -= std::exp(-0.5 * d2 / (radius * radius));  // dark dots
            }
    }
    for (double& x : f) x += 0.05 * noise(rng);
    return blur(f, 1.0);
}

}  // namespace

SyntheticResponse striped_response(unsigned seed, double wavelength) { return finish(labyrinth(seed, wavelength)); }
SyntheticResponse dotted_response(unsigned seed, int dot_count, double radius) {
    return finish(dot_field(seed, dot_count, radius));
}
Grid<double> striped_extract(unsigned seed, double wavelength) { return to_extract(labyrinth(seed, wavelength)); }
Grid<double> dotted_extract(unsigned seed, int dot_count, double radius) {
    return to_extract(dot_field(seed, dot_count, radius));
}

}  // namespace tavrin::bench
