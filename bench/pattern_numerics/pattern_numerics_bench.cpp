// Timings of the pattern numerics on one core: transforms, filter-bank builds, the
// path from an accepted extract to its response map, and the edge-distance map.
// Run by hand: build/bin/pattern_numerics_bench
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>
#include <vector>
#include "pattern/edge_distance.h"
#include "pattern/extract_processing.h"
#include "pattern/fourier_filter.h"
#include "shared/shared_state.h"
#include "shared/helpers/random_draws.h"

using namespace tavrin;

namespace {

using Clock = std::chrono::steady_clock;

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Median wall-clock and CPU milliseconds of `runs` calls of fn, each after an untimed
// setup. CPU time is what one core spends; it stays honest on a shared machine.
struct Timing {
    double wall = 0, cpu = 0;
};

// Wall and CPU times are sorted apart, so the two medians can come from different runs; with an
// even count the upper middle value is taken, and runs must be at least 1.
Timing median_timing(int runs, const std::function<void()>& setup, const std::function<void()>& fn) {
    std::vector<double> wall, cpu;
    for (int k = 0; k < runs; ++k) {
        setup();
        const auto a = Clock::now();
        const double c = thread_cpu_ms();
        fn();
        cpu.push_back(thread_cpu_ms() - c);
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

double median_ms(int runs, const std::function<void()>& setup, const std::function<void()>& fn) {
    return median_timing(runs, setup, fn).wall;
}

double median_ms(int runs, const std::function<void()>& fn) {
    return median_ms(runs, [] {}, fn);
}

// A striped, noisy extract with a masked patch, as the extraction window leaves it.
void fill_extract(SharedState& s, unsigned seed) {
    // Seeded per call, so the same seed always gives the same extract.
    std::mt19937 gen(seed);
    NormalDraws noise(0, 12);
    s.extract.mask.fill(0);
    for (int i = 1; i <= kGridSize; ++i)
        for (int j = 1; j <= kGridSize; ++j) {
            // A slow trend of amplitude 40 around 110 with period 256 along i, plus stripes of
            // amplitude 50 and period 14 along the direction (0.8, 0.6), plus NormalDraws(0, 12)
            // noise, clamped to [0, 255].
            const double trend = 110 + 40 * std::cos(6.2831853 * i / 256.0);
            const double stripes = 50 * std::sin(6.2831853 * (i * 0.8 + j * 0.6) / 14.0);
            s.extract.values(i, j) = std::clamp(trend + stripes + noise(gen), 0.0, 255.0);
            // A disc of radius 20 (20 squared is 400) centred at (60, 200) is masked with -1 and
            // set to a flat 128.
            if ((i - 60) * (i - 60) + (j - 200) * (j - 200) < 400) {
                s.extract.mask(i, j) = -1;
                s.extract.values(i, j) = 128;
            }
        }
    s.distance_map.fill(kFarDistance);
}

void set_stripe_settings(Settings& st) {
    st.pattern = "black_stripe";
    st.from_r = 4;
    st.to_r = 18;
    // Radii 4, 6, ..., 18 are 8 values; with 6 angles (0 to 150 by 30) the bank has 48 slots.
    st.step_r = 2;  // 8 radii
    st.from_theta_deg = 0;
    st.to_theta_deg = 150;
    st.step_theta_deg = 30;  // 6 angles
    st.sigmax_ratio = 0.6;
    st.sigmay = 4;
}

void set_dot_settings(Settings& st, int radii) {
    st.pattern = "white_dots";
    st.from_r = 2;
    // Radii run from 2 to 1 + radii by 1, which is exactly `radii` values: 2 to 9 for 8.
    st.to_r = Integer(1 + radii);
    st.step_r = 1;
}

}  // namespace

int main() {
    std::printf("pattern numerics benchmark (one core, 256 x 256 grids)\n\n");

    const auto plan_start = Clock::now();
    // Building the workspace makes the transform plans, so this single timing is the
    // once-per-program cost.
    PatternWorkspace ws;
    std::printf("workspace: plans (FFTW_MEASURE) and bank storage, once per program: %.1f ms\n",
                std::chrono::duration<double, std::milli>(Clock::now() - plan_start).count());

    // Transforms.
    {
        Spectrum s;
        s.re.fill(1.0);
        Grid<double> g(kGridSize, kGridSize, 2.0), back(kGridSize, kGridSize);
        RealSpectrum h;
        const int n = 200;
        // Each timed call runs 200 transforms; the median of 5 calls is divided by 200 to give one
        // transform.
        const double c = median_ms(5, [&] { for (int k = 0; k < n; ++k) ws.fft.forward(s); }) / n;
        const double fr = median_ms(5, [&] { for (int k = 0; k < n; ++k) ws.fft.forward_real(g, h); }) / n;
        const double ir = median_ms(5, [&] { for (int k = 0; k < n; ++k) ws.fft.inverse_real(h, back); }) / n;
        std::printf("complex transform:      %.3f ms  (%6.0f transforms/s)\n", c, 1000 / c);
        std::printf("real forward transform: %.3f ms  (%6.0f transforms/s)\n", fr, 1000 / fr);
        std::printf("real inverse transform: %.3f ms  (%6.0f transforms/s)\n\n", ir, 1000 / ir);
    }

    // Bank builds.
    Settings stripes, dots8, dots48;
    set_stripe_settings(stripes);
    set_dot_settings(dots8, 8);
    set_dot_settings(dots48, 48);
    {
        PatternWorkspace fresh;
        // A fresh workspace, timed once, shows the first build apart from the rebuilds into ws
        // below.
        const double first = median_ms(1, [&] { rebuild_filter_bank(fresh, stripes); });
        std::printf("stripe bank, %2d slots: %6.1f ms first build\n", fresh.bank.size(), first);
    }
    const double stripe_build = median_ms(5, [&] { rebuild_filter_bank(ws, stripes); });
    std::printf("stripe bank, %2d slots: %6.1f ms per rebuild  (%.2f ms per slot)\n", ws.bank.size(), stripe_build,
                stripe_build / ws.bank.size());
    const double dot8_build = median_ms(5, [&] { rebuild_filter_bank(ws, dots8); });
    std::printf("dot bank,    %2d slots: %6.1f ms per rebuild\n", ws.bank.size(), dot8_build);
    const double dot48_build = median_ms(5, [&] { rebuild_filter_bank(ws, dots48); });
    std::printf("dot bank,    %2d slots: %6.1f ms per rebuild  (%.2f ms per slot)\n\n", ws.bank.size(), dot48_build,
                dot48_build / ws.bank.size());

    // Accepted extract to response map: stretch, detrend (five fill passes, as the
    // extract has a masked patch), forward transform, correlation.
    struct Run {
        const char* name;
        const Settings* bank;
        bool summed;
    };
    const Run runs[] = {
        {"stripe bank 48 slots, extreme mode", &stripes, false},
        {"stripe bank 48 slots, summed mode ", &stripes, true},
        {"dot bank     8 slots, extreme mode", &dots8, false},
        {"dot bank    48 slots, extreme mode", &dots48, false},
        {"dot bank    48 slots, summed mode  ", &dots48, true},
    };
    SharedState state;
    state.border_width = 12;
    state.settings.cell_type = "lateral";
    const int extracts = 21;
    for (const Run& r : runs) {
        state.settings = *r.bank;
        // cell_type is set again because copying the bank's settings on the line above overwrites
        // it.
        state.settings.cell_type = "lateral";
        state.settings.sum_correl = r.summed;
        // The bank is built outside the timing, so only the per-extract path is measured.
        rebuild_filter_bank(ws, state.settings);
        int walked = 0;
        unsigned seed = 1;
        // Each run's setup fills a new extract with the next seed, so the 21 timed runs see 21
        // different extracts; walked keeps the slot count of the last run.
        const Timing t = median_timing(
            extracts, [&] { fill_extract(state, seed++); },
            [&] {
                prepare_working_extract(state);
                const ExtractAnalysis out = analyse_working_extract(state, ws, nullptr);
                walked = out.correlation ? out.correlation->slots_walked : 0;
            });
        // Detrend alone on the same kind of extract.
        const double detrend_ms = median_ms(
            extracts,
            [&] {
                fill_extract(state, seed++);
                // Preparing the working extract is part of the untimed setup, so each timed run
                // detrends freshly prepared input and nothing else; seed keeps counting on from
                // the runs above.
                prepare_working_extract(state);
            },
            [&] { detrend_extract(ws.fft, state.fft_input, state.extract.mask); });
        std::printf("%s: %5.1f ms per extract, %5.1f ms CPU (%2d slots correlated; detrend alone %.1f ms; "
                    "%.0f extracts/s)\n",
                    r.name, t.wall, t.cpu, walked, detrend_ms, 1000 / t.wall);
    }

    // Edge-distance map on a mask with about 2,000 edge cells.
    {
        Grid<Integer> mask(kGridSize, kGridSize, 0);
        // Eight discs of radius 33 are masked.
        const int centres[8][2] = {{40, 40}, {40, 128}, {40, 216}, {128, 60}, {128, 196}, {216, 40}, {216, 128}, {216, 216}};
        for (const auto& c : centres)
            for (int i = 1; i <= kGridSize; ++i)
                for (int j = 1; j <= kGridSize; ++j)
                    if ((i - c[0]) * (i - c[0]) + (j - c[1]) * (j - c[1]) <= 33 * 33) mask(i, j) = -1;
        int edges = 0;
        // A masked cell is an edge cell when any cell of its 3 x 3 neighbourhood, clipped to the
        // grid, is unmasked.
        for (int i = 1; i <= kGridSize; ++i)
            for (int j = 1; j <= kGridSize; ++j) {
                if (mask(i, j) == 0) continue;
                bool edge = false;
                for (int r = std::max(1, i - 1); r <= std::min(kGridSize, i + 1); ++r)
                    for (int c = std::max(1, j - 1); c <= std::min(kGridSize, j + 1); ++c) edge |= mask(r, c) == 0;
                edges += edge;
            }
        Grid<float> d(kGridSize, kGridSize);
        const double ms = median_ms(21, [&] {
            // Resetting the map to kFarDistance is inside the timed call, so it is counted with
            // each run.
            d.fill(kFarDistance);
            edge_distance_map(mask, d);
        });
        std::printf("\nedge_distance_map, %d edge cells: %.1f ms\n", edges, ms);
    }
    return 0;
}
