/*
 * Makes a synthetic herd from one generator seeded by the options, with draws taken in a fixed
 * order. Each animal gets a darkness field of soft dots or warped stripes, defined over body
 * coordinates that reach 40 cells beyond the grid. Each sighting samples that field through its
 * own turn, zoom and shift. The grey runs between light and dark, is multiplied by a linear
 * brightness ramp and has Gaussian noise added. Random ellipses are then masked until a drawn
 * share is reached, and masked cells are filled with the unmasked mean. run_pattern_pipeline loads
 * one sighting into the shared state and runs the analysis on it.
 */
#include "support/synthetic_animals.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include "shared/helpers/random_draws.h"
#include "pattern/extract_processing.h"
#include "shared/shared_state.h"

namespace tavrin::testing {

namespace {

// A darkness of 0 gives grey 200 and a darkness of 1 gives grey 60. For a 256 grid the centre is
// 128.5.
constexpr double kLight = 200, kDark = 60;
constexpr double kCentre = (kGridSize + 1) / 2.0;
// Patterns cover more than one extract so that shifted views stay patterned.
constexpr double kLow = -40, kHigh = kGridSize + 40;

struct Dot {
    double u, v, radius;
};

// Darkness 0..1 of an animal at body position (u, v).
struct AnimalPattern {
    PatternKind kind = PatternKind::Dots;
    std::vector<Dot> dots;
    // Stripes: phase = 2 pi v / wavelength + sum of warps.
    double wavelength = 20;
    double amp[3]{}, len[3]{}, ph[3]{};

    // Overlapping dots take the darkest value, not the sum. A stripe's phase turns the sine into a
    // near-square wave between 0 and 1: tanh(3) gives about 0.9975 at the peak.
    double darkness(double u, double v) const {
        if (kind == PatternKind::Dots) {
            double d = 0;
            for (const Dot& dot : dots) {
                const double du = u - dot.u, dv = v - dot.v;
                const double r2 = du * du + dv * dv;
                const double reach = dot.radius + 1.5;
                if (r2 > reach * reach) continue;
                // Soft edge about one cell wide.
                d = std::max(d, std::clamp(dot.radius + 0.75 - std::sqrt(r2), 0.0, 1.5) / 1.5);
            }
            return d;
        }
        const double phase = 2 * std::numbers::pi * v / wavelength + amp[0] * std::sin(2 * std::numbers::pi * u / len[0] + ph[0]) +
                             amp[1] * std::sin(2 * std::numbers::pi * (u + v) / len[1] + ph[1]) +
                             amp[2] * std::sin(2 * std::numbers::pi * (u - 0.5 * v) / len[2] + ph[2]);
        return 0.5 + 0.5 * std::tanh(3 * std::sin(phase));
    }
};

AnimalPattern make_pattern(PatternKind kind, std::mt19937& rng) {
    AnimalPattern p;
    p.kind = kind;
    if (kind == PatternKind::Dots) {
        // This gives about 70 to 110 dots with radii of 3.5 to 8.5 cells, centred anywhere in
        // kLow..kHigh.
        const int n = 70 + int(draw_unit(rng) * 40);
        for (int k = 0; k < n; ++k) {
            const double u = kLow + draw_unit(rng) * (kHigh - kLow);
            const double v = kLow + draw_unit(rng) * (kHigh - kLow);
            const double radius = 3.5 + 5 * draw_unit(rng);
            p.dots.push_back({u, v, radius});
        }
    } else {
        // The wavelength is 16 to 28 cells. Three warps of 1 to 3 radians with lengths of 60 to
        // 200 cells bend the stripes along three directions.
        p.wavelength = 16 + 12 * draw_unit(rng);
        for (int k = 0; k < 3; ++k) {
            p.amp[k] = 1.0 + 2.0 * draw_unit(rng);
            p.len[k] = 60 + 140 * draw_unit(rng);
            p.ph[k] = 2 * std::numbers::pi * draw_unit(rng);
        }
    }
    return p;
}

// Masks blotches (highlights, painted-out parts) until the share is reached.
void add_mask(Grid<Integer>& mask, double share, std::mt19937& rng) {
    const double want = share * kGridSize * kGridSize;
    double have = 0;
    while (have < want) {
        const double cu = 1 + draw_unit(rng) * kGridSize;
        const double cv = 1 + draw_unit(rng) * kGridSize;
        // Each ellipse has semi-axis a along the direction t and b across it. The scan box is
        // sized from a alone.
        const double a = 8 + 30 * draw_unit(rng);
        const double b = 6 + 20 * draw_unit(rng);
        const double t = std::numbers::pi * draw_unit(rng);
        const double ct = std::cos(t), st = std::sin(t);
        for (int i = std::max(1, int(cu - a - 1)); i <= std::min(kGridSize, int(cu + a + 1)); ++i)
            for (int j = std::max(1, int(cv - a - 1)); j <= std::min(kGridSize, int(cv + a + 1)); ++j) {
                const double x = (i - cu) * ct + (j - cv) * st, y = -(i - cu) * st + (j - cv) * ct;
                // Cells that are already masked are skipped so that have counts distinct cells.
                // Masking stops in the middle of an ellipse once the target is met, so a share of
                // 0.2 on 256 by 256 masks exactly 13108 cells.
                if ((x * x) / (a * a) + (y * y) / (b * b) > 1 || mask(i, j) != 0) continue;
                mask(i, j) = -1;
                if (++have >= want) return;
            }
    }
}

}  // namespace

std::vector<SyntheticSighting> make_synthetic_sightings(const SyntheticOptions& o) {
    std::mt19937 rng(o.seed);
    NormalDraws noise(0, o.noise_sd);
    // Each draw is uniform in -max..max.
    auto spread = [&](double max) { return (2 * draw_unit(rng) - 1) * max; };

    std::vector<SyntheticSighting> out;
    for (int a = 0; a < o.animals; ++a) {
        const AnimalPattern pattern = make_pattern(o.kind, rng);
        for (int s = 0; s < o.sightings; ++s) {
            SyntheticSighting sg;
            sg.animal = a;
            sg.sighting = s;
            // Animal 7, sighting 2 gives "A007S2HD", with the animal number padded to three
            // digits.
            sg.cell = QStringLiteral("A%1S%2").arg(a, 3, 10, QLatin1Char('0')).arg(s) + o.aspect_letter;
            sg.id = QStringLiteral("animal%1").arg(a, 3, 10, QLatin1Char('0'));
            const double turn = spread(o.max_turn_deg) * std::numbers::pi / 180;
            const double zoom = 1 + spread(o.max_zoom);
            const double du = spread(o.max_shift);
            const double dv = spread(o.max_shift);
            // Dividing by zoom steps body coordinates by 1/zoom per cell, so a zoom above 1 shows
            // the pattern larger.
            const double ct = std::cos(turn) / zoom, st = std::sin(turn) / zoom;
            // Trend: a brightness ramp in a random direction.
            const double trend_dir = 2 * std::numbers::pi * draw_unit(rng);
            // The gain changes by about `trend` across the grid. With 0.25 along a grid axis on
            // 256 cells, it runs from about 0.875 to 1.125.
            const double tu = std::cos(trend_dir) * o.trend / kGridSize, tv = std::sin(trend_dir) * o.trend / kGridSize;
            for (int i = 1; i <= kGridSize; ++i)
                for (int j = 1; j <= kGridSize; ++j) {
                    const double x = i - kCentre, y = j - kCentre;
                    const double u = kCentre + ct * x - st * y + du, v = kCentre + st * x + ct * y + dv;
                    const double grey = kLight - (kLight - kDark) * pattern.darkness(u, v);
                    const double gain = 1 + tu * x + tv * y;
                    // Noise is added after the gain, and the sum is clamped to 0..255.
                    sg.values(i, j) = std::clamp(grey * gain + noise(rng), 0.0, 255.0);
                }
            const double share = o.min_masked + draw_unit(rng) * (o.max_masked - o.min_masked);
            add_mask(sg.mask, share, rng);
            double sum = 0;
            int n = 0;
            for (int i = 1; i <= kGridSize; ++i)
                for (int j = 1; j <= kGridSize; ++j)
                    if (sg.mask(i, j) == 0) {
                        sum += sg.values(i, j);
                        ++n;
                    }
            // The mean is rounded to a whole grey, and is 128 when every cell is masked.
            const double mean = n > 0 ? std::round(sum / n) : 128;
            for (int i = 1; i <= kGridSize; ++i)
                for (int j = 1; j <= kGridSize; ++j)
                    if (sg.mask(i, j) != 0) sg.values(i, j) = mean;
            // The share comes from the cells actually left unmasked, not from the drawn target.
            sg.masked_share = 1.0 - double(n) / (kGridSize * kGridSize);
            out.push_back(std::move(sg));
        }
    }
    return out;
}

void run_pattern_pipeline(const SyntheticSighting& sighting, SharedState& state, PatternWorkspace& ws) {
    state.settings.cell_type = QStringLiteral("lateral");
    state.settings.pattern = QStringLiteral("none");
    state.settings.use_cell = true;
    state.extract.values = sighting.values;
    state.extract.mask = sighting.mask;
    // has_mask is set even when nothing is masked, unlike SyntheticCompnewMaker.
    state.extract.has_mask = true;
    state.extract.accepted = true;
    // Every colour plane gets the same rounded grey.
    for (auto& plane : state.extract.rgb)
        for (int i = 1; i <= kGridSize; ++i)
            for (int j = 1; j <= kGridSize; ++j) plane(i, j) = Integer(std::lround(sighting.values(i, j)));
    // prepare_working_extract must run before the analysis, which works on the prepared extract.
    prepare_working_extract(state);
    analyse_working_extract(state, ws, nullptr);
}

}  // namespace tavrin::testing
