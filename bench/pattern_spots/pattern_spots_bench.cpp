// Times the stripe and dot stages on realistic 256 by 256 response maps: the stripe
// stage reruns on every change of the averaging depth, so one run must feel instant.
#include <QString>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

#include "pattern/extract_processing.h"
#include "pattern/liquid_fill.h"
#include "pattern/pattern_workspace.h"
#include "pattern/spot_stage.h"
#include "shared/shared_state.h"
#include "synthetic_response.h"

using namespace tavrin;
namespace {

// Processor time of this thread: on a busy machine the wall clock also counts the time
// other programs held the core, which says nothing about the stage.
double cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Inputs {
    bench::SyntheticResponse response;
    Grid<Single> distance{kGridSize, kGridSize, 100.0f};
    Grid<Integer> mask{kGridSize, kGridSize, 0};
    SpotStageInputs in() const { return {response.map, response.mean, response.sd, distance, mask, 12}; }
};

// Each averaging depth is run several times and its fastest run kept, which leaves out
// what other programs on the machine cost; the figures are the mean and the slowest
// of those over the depths.
constexpr int kDepths[] = {1, 3, 10, 30, 60, 100};
constexpr int kRepeats = 7;

template <class Run>
std::pair<double, double> per_depth(Run run) {
    double sum = 0, worst = 0;
    for (const int depth : kDepths) {
        double best = 1e30;
        for (int i = 0; i < kRepeats; ++i) {
            const double t = cpu_ms();
            run(depth);
            best = std::min(best, cpu_ms() - t);
        }
        sum += best;
        worst = std::max(worst, best);
    }
    return {sum / std::size(kDepths), worst};
}

// Per map: a cold run (a new extract: the fill floods every basin it needs) at the
// default depth 10 and over the depths, a warm run (a change of the averaging depth
// once the fill holds the basins: they are replayed), and the first change from
// depth 10 to 100, which floods the basins that depth 10 skipped, unless they were
// flooded ahead in idle time (ahead10: the slowest slice of 10 basins).
void stripe_figures(const char* name, const Inputs& inputs, Settings settings) {
    SpotTable table;
    StripeStage last;
    const auto [cold, cold_worst] = per_depth([&](int depth) {
        LiquidFill fresh;
        last = stripes(inputs.in(), settings, depth, table, fresh);
    });
    LiquidFill held;
    for (const int depth : kDepths) stripes(inputs.in(), settings, depth, table, held);
    const auto [warm, warm_worst] = per_depth([&](int depth) { stripes(inputs.in(), settings, depth, table, held); });
    double first = 1e30, change = 1e30;
    for (int i = 0; i < kRepeats; ++i) {
        LiquidFill fresh;
        const double t = cpu_ms();
        stripes(inputs.in(), settings, 10, table, fresh);
        first = std::min(first, cpu_ms() - t);
    }
    for (int i = 0; i < kRepeats; ++i) {
        LiquidFill fill;
        stripes(inputs.in(), settings, 10, table, fill);
        const double t = cpu_ms();
        stripes(inputs.in(), settings, 100, table, fill);
        change = std::min(change, cpu_ms() - t);
    }
    // Flooding the basins left after the default depth ahead, in slices of 10.
    double slice = 0;
    int slices = 0;
    {
        LiquidFill ahead;
        stripes(inputs.in(), settings, 10, table, ahead);
        for (;;) {
            const double t = cpu_ms();
            const int left = ahead.flood_pending(10);
            slice = std::max(slice, cpu_ms() - t);
            ++slices;
            if (left == 0) break;
        }
    }
    stripes(inputs.in(), settings, 10, table, held);
    std::printf("%-38s %7.2f %7.2f %7.2f %7.2f %7.2f %7.2f %7.2f %6d %6d\n", name, first, cold, cold_worst, warm,
                warm_worst, change, slice, last.fill.seed_count, table.spot_count);
}

void dot_figures(const char* name, const Inputs& inputs, Settings settings) {
    SpotTable table;
    DotStage last;
    double per_run = 1e30;
    for (int i = 0; i < 50; ++i) {
        const double t = cpu_ms();
        last = dots(inputs.in(), settings, table);
        per_run = std::min(per_run, cpu_ms() - t);
    }
    std::printf("dot stage,    %-36s %7.2f ms/run %7.1f runs/s; candidates %d, kept %d\n", name, per_run,
                1000.0 / per_run, last.candidates, table.spot_count);
}

}  // namespace

// A response map made by the pattern numerics from a grey extract.
bench::SyntheticResponse correlated(PatternWorkspace& ws, const Settings& settings, const Grid<double>& extract) {
    SharedState state;
    state.settings = settings;
    state.settings.cell_type = "lateral";
    state.border_width = 12;
    state.extract.values = extract;
    state.extract.mask.fill(0);
    state.distance_map.fill(100.0f);
    rebuild_filter_bank(ws, state.settings);
    prepare_working_extract(state);
    analyse_working_extract(state, ws, nullptr);
    return {state.response_map, state.response_mean, state.response_sd};
}

int main() {
    std::printf("processor time of one thread per run (ms), fastest of %d runs per averaging depth\n", kRepeats);
    std::printf("stripe stage                            cold@10 cold-mean cold-max warm-mean warm-max 10->100 ahead10  seeds spots@10\n");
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

    // Maps from the pattern numerics (wavelet correlation of synthetic extracts).
    {
        PatternWorkspace ws;
        Settings bank = settings;
        bank.pattern = "black_stripe";
        bank.from_r = 4;
        bank.to_r = 18;
        bank.step_r = 2;
        bank.from_theta_deg = 0;
        bank.to_theta_deg = 150;
        bank.step_theta_deg = 30;
        bank.sigmax_ratio = 0.6;
        bank.sigmay = 4;
        for (const double wavelength : {14.0, 20.0}) {
            Inputs inputs{correlated(ws, bank, bench::striped_extract(5, wavelength))};
            const QByteArray label = QStringLiteral("correlated labyrinth %1").arg(wavelength).toLatin1();
            stripe_figures(label.constData(), inputs, bank);
            Settings white = bank;
            white.pattern = "white_stripe";
            white.reverse_fill = true;
            stripe_figures((label + ", white").constData(), inputs, white);
        }
        Settings dot_bank = settings;
        dot_bank.pattern = "black_dots";
        dot_bank.from_r = 2;
        dot_bank.to_r = 6;
        dot_bank.step_r = 1;
        Inputs spotted{correlated(ws, dot_bank, bench::dotted_extract(3, 150, 3.0))};
        dot_figures("correlated, 150 dark dots", spotted, dot_bank);
    }

    settings.pattern = "black_dots";
    Inputs dark{bench::dotted_response(11, 120, 3.0)};
    dot_figures("120 dark dots", dark, settings);
    settings.pattern = "white_dots";
    dot_figures("same map, light", dark, settings);
    return 0;
}
