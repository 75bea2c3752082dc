// Times the stripe and dot stages on realistic 256 by 256 response maps: the stripe
// stage reruns on every change of the averaging depth, so one run must feel instant.
#include <QString>
#include <chrono>
#include <cstdio>

#include "pattern/liquid_fill.h"
#include "pattern/spot_stage.h"
#include "synthetic_response.h"

using namespace tavrin;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

struct Inputs {
    bench::SyntheticResponse response;
    Grid<Single> distance{kGridSize, kGridSize, 100.0f};
    Grid<Integer> mask{kGridSize, kGridSize, 0};
    SpotStageInputs in() const { return {response.map, response.mean, response.sd, distance, mask, 12}; }
};

void stripe_figures(const char* name, const Inputs& inputs, Settings settings) {
    SpotTable table;
    const int runs = 100;
    double worst = 0;
    StripeStage last;
    const auto t0 = Clock::now();
    for (int i = 0; i < runs; ++i) {
        const auto t = Clock::now();
        last = stripes(inputs.in(), settings, 1 + i % 100, table);  // every averaging depth once
        worst = std::max(worst, ms_since(t));
    }
    const double per_run = ms_since(t0) / runs;

    const auto tf = Clock::now();
    for (int i = 0; i < runs; ++i) make_filled_image(inputs.response.map, 1 + i % 100, settings.reverse_fill);
    const double fill = ms_since(tf) / runs;

    std::printf("stripe stage, %-30s %7.2f ms/run (worst %6.2f, fill alone %6.2f) %7.1f runs/s; "
                "seeds %d, spots accepted %d, kept %d\n",
                name, per_run, worst, fill, 1000.0 / per_run, last.fill.seed_count, last.accepted, table.spot_count);
}

void dot_figures(const char* name, const Inputs& inputs, Settings settings) {
    SpotTable table;
    const int runs = 200;
    DotStage last;
    const auto t0 = Clock::now();
    for (int i = 0; i < runs; ++i) last = dots(inputs.in(), settings, table);
    const double per_run = ms_since(t0) / runs;
    std::printf("dot stage,    %-30s %7.2f ms/run %7.1f runs/s; candidates %d, kept %d\n", name, per_run,
                1000.0 / per_run, last.candidates, table.spot_count);
}

}  // namespace

int main() {
    Settings settings;
    settings.show_n_spots = 40;

    for (const double wavelength : {12.0, 18.0, 26.0}) {
        Inputs inputs{bench::striped_response(7, wavelength)};
        const QByteArray label = QStringLiteral("labyrinth, wavelength %1").arg(wavelength).toLatin1();
        settings.pattern = "black_stripe";
        settings.reverse_fill = false;
        settings.join_only = false;
        stripe_figures(label.constData(), inputs, settings);
        settings.reverse_fill = true;
        stripe_figures((label + ", reverse").constData(), inputs, settings);
        settings.reverse_fill = false;
        settings.join_only = true;
        settings.pattern = "white_stripe";
        stripe_figures((label + ", white, join").constData(), inputs, settings);
    }

    settings.pattern = "black_dots";
    Inputs dark{bench::dotted_response(11, 120, 3.0)};
    dot_figures("120 dark dots", dark, settings);
    settings.pattern = "white_dots";
    dot_figures("same map, light", dark, settings);
    return 0;
}
