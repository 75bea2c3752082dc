// Body-model timings on one core: Initial Fit and Fit on typical marks (30 midline
// points, 20 points per edge plus caps, 4 special points placed), and the sampling grid
// at 256 by 256 with oversampling 1 and 2. Uses the sample body model.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>
#include "tests/outside/morphan/body_scene.h"
#include "workbench/body_model_file.h"

using namespace tavrin;
using namespace tavrin::testing;
using Clock = std::chrono::steady_clock;

namespace {

// Milliseconds since t0 on the steady clock, kept as a fraction rather than rounded to whole
// units.
double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// One loaded sample: the model state, the kParamCount parameters starting at zero, and the known
// points, all filled by load_sample.
struct Loaded {
    ModelState state{};
    std::vector<double> params = std::vector<double>(morphan::kParamCount, 0.0);
    KnownPoints points{};
};

// Zeroes state and points, reads the sample body model under TAVRIN_SOURCE_DIR and applies it to
// them. A read failure prints the error and ends the program with 1. The extract region and the
// twelve names that apply_body_model also fills are dropped on return.
Loaded load_sample() {
    Loaded l;
    std::memset(&l.state, 0, sizeof l.state);
    std::memset(&l.points, 0, sizeof l.points);
    const std::string path = std::string(TAVRIN_SOURCE_DIR) + "/data/sample/quadruped_body_model.txt";
    const auto r = read_body_model_file(path);
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", r.error.c_str());
        std::exit(1);
    }
    ExtractRegion region;
    std::array<std::string, 12> names;
    BodyModelTargets t{l.state, region, l.params.data(), names, l.points};
    apply_body_model(r.file, t);
    return l;
}

void bench_view(const char* name, const Pose& pose, bool lock_pitch) {
    const int runs = 20;
    double initial_ms = 0, fit_ms = 0;
    ModelSettings set = default_settings();
    set.lock_pitch = lock_pitch;
    Loaded fitted;
    for (int run = 0; run < runs; ++run) {
        Loaded l = load_sample();
        // The pose's truth record on this state; marks are rendered from it with seed 100 + run,
        // so each of the 20 runs fits different marks.
        const auto truth = truth_record(l.state, pose);
        // The file's weights are saved here because render_marks replaces the whole point set, and
        // they are copied back for the first 11 points below.
        const auto weights = l.points;
        l.points = render_marks(l.state, truth, 100 + run);
        for (int i = 0; i < 11; ++i) l.points.weight[i] = weights.weight[i];
        // Only points 0 to 3 count as placed, which gives the four special points of the marks
        // being timed.
        for (int i = 0; i < 11; ++i) l.points.placed[i] = (i == 0 || i == 1 || i == 2 || i == 3);
        std::vector<double> buffer(morphan::kBufferCount);
        reset_model_parameters(&l.state, &l.points, &set, 1, buffer.data(), l.params.data(), 0);
        // These two parameters are set after the reset, so they hold these values whatever the
        // reset put there.
        l.params[0] = lock_pitch ? 0.0 : 0.4;
        l.params[6] = 1000;
        auto t0 = Clock::now();
        // Initial Fit and then Fit share the buffer and parameters, so the timed Fit starts from
        // what Initial Fit left.
        fit_to_known_points(&l.state, &l.points, &set, 1, 0, 0, buffer.data(), l.params.data());
        initial_ms += ms_since(t0);
        t0 = Clock::now();
        fit_to_known_points(&l.state, &l.points, &set, 0, 1, 0, buffer.data(), l.params.data());
        fit_ms += ms_since(t0);
        // Only the last run's fitted state is kept, and the sampling timings below use it.
        fitted = l;
    }
    std::printf("%-16s Initial Fit %7.2f ms   Fit %7.2f ms\n", name, initial_ms / runs, fit_ms / runs);

    // Two values per position over a kPositionsSide by kPositionsSide square.
    std::vector<Long> positions(size_t(morphan::kPositionsSide) * morphan::kPositionsSide * 2);
    // Four (y, theta) corners: y of 8 and 92, each with theta of -70 and +70 degrees, listed as
    // the first y with both angles, then the second y.
    const double corners[8] = {8, deg(-70), 8, deg(70), 92, deg(-70), 92, deg(70)};
    for (int o : {1, 2}) {
        set.oversampling = o;
        const auto t0 = Clock::now();
        for (int run = 0; run < runs; ++run)
            get_sampling_positions(&fitted.state, &set, 256, 256, corners, positions.data());
        const double ms = ms_since(t0) / runs;
        // Positions per millisecond divided by 1000 gives millions per second. With o=2 there are
        // 262,144 positions, so a 10 ms call prints 26.2.
        std::printf("%-16s sampling 256x256 o=%d  %7.2f ms  (%.1f M positions/s)\n", name, o, ms,
                    256.0 * 256 * o * o / ms / 1000);
    }
}

}  // namespace

// Three views: the bent dorsal pose, the same pose rolled a quarter turn for the flank, and a
// default Pose fitted with pitch locked.
int main() {
    const Pose dorsal = bent_dorsal_pose();
    Pose flank = dorsal;
    flank.roll = kPi / 2;
    bench_view("bent dorsal", dorsal, false);
    bench_view("bent flank", flank, false);
    Pose straight;
    bench_view("straight dorsal", straight, true);
    return 0;
}
