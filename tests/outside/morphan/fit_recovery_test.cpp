// Fit recovery: marks rendered from a known body, perturbed by a pixel or two, fitted
// from a neutral start through the window's call sequence (Initial Fit, its follow-up
// Fit, the operator's Fit); the fitted special points and sampling grid must land
// within a few pixels of the truth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include "body_scene.h"

namespace tavrin::testing {
namespace {

struct Case {
    const char* name;
    Pose pose;
    bool lock_pitch;
    double start_pitch;
    double theta0, theta1;  // extract region, degrees
};

void run_window_fits(ModelState& st, KnownPoints& kp, ModelSettings& set, bool lock, double start_pitch) {
    auto params = file_params();
    std::vector<double> buffer(morphan::kBufferCount);
    reset_model_parameters(&st, &kp, &set, 1, buffer.data(), params.data(), 0);
    // Initial Fit: the operator's pins 0, 2 and 3 only.
    for (int i = 0; i < 11; ++i) kp.placed[i] = (i == 0 || i == 2 || i == 3) ? 1 : 0;
    set.lock_pitch = lock ? 1 : 0;
    params[0] = lock ? 0.0 : start_pitch;
    params[6] = 1000.0;
    ASSERT_EQ(fit_to_known_points(&st, &kp, &set, 1, 0, 0, buffer.data(), params.data()), 0);
    for (int i : {1, 4, 5, 6, 7}) kp.placed[i] = 1;
    // The Fit that Initial Fit runs: edges off.
    kp.weight[12] = kp.weight[13] = 0;
    ASSERT_EQ(fit_to_known_points(&st, &kp, &set, 0, 1, 0, buffer.data(), params.data()), 0);
    kp.weight[12] = kp.weight[13] = 1000;
    // The operator's Fit: pins 2.. follow the model.
    for (int i = 2; i < 8; ++i) kp.placed[i] = 0;
    ASSERT_EQ(fit_to_known_points(&st, &kp, &set, 0, 1, 0, buffer.data(), params.data()), 0);
    for (int i = 0; i < 8; ++i) kp.placed[i] = 1;
}

class FitRecovery : public ::testing::TestWithParam<Case> {};

TEST_P(FitRecovery, SpecialPointsAndSamplingGridComeBack) {
    const Case& c = GetParam();
    ModelState st = make_body_state();
    const morphan::FitRecord truth = truth_record(st, c.pose);
    KnownPoints kp = render_marks(st, truth, 17);
    ModelSettings set = default_settings();
    run_window_fits(st, kp, set, c.lock_pitch, c.start_pitch);
    if (HasFatalFailure()) return;

    const morphan::BodyGeometry want(st, truth);
    for (int i = 0; i < st.special_count; ++i) {
        Long sx = 0, sy = 0;
        y_theta_to_screen(&st, &set, st.special_y[i], st.special_theta[i], &sx, &sy);
        const auto t = want.screen(st.special_y[i], st.special_theta[i]);
        EXPECT_LE(std::hypot(sx - t.x(), sy - t.y()), 5.0) << c.name << " special point " << i;
    }

    const double corners[8] = {10, deg(c.theta0), 10, deg(c.theta1), 90, deg(c.theta0), 90, deg(c.theta1)};
    std::vector<Long> pos(size_t(morphan::kPositionsSide) * morphan::kPositionsSide * 2);
    get_sampling_positions(&st, &set, 64, 64, corners, pos.data());
    double worst = 0, sum = 0;
    for (int i = 1; i <= 64; ++i)
        for (int j = 1; j <= 64; ++j) {
            const double y = 10 + 80.0 * (i - 1) / 63, t = deg(c.theta0 + (c.theta1 - c.theta0) * (j - 1) / 63);
            const auto w = want.screen(y, t);
            const Long* p = &pos[2 * (size_t(j) + 641 * size_t(i))];
            const double e = std::hypot(p[0] - w.x(), p[1] - w.y());
            worst = std::max(worst, e);
            sum += e;
        }
    EXPECT_LE(sum / (64 * 64), 2.5) << c.name;
    EXPECT_LE(worst, 6.0) << c.name;
}

Pose bent(Pose p) {
    p.bends = {-0.35, -0.15, 0.05, 0.2, 0.35};
    p.widths = {1.1, 0.95, 1.05, 1.0};
    return p;
}
Pose lateral(Pose p) {
    p.roll = kPi / 2;
    return p;
}
Pose tilted(Pose p, double pitch, double heading) {
    p.pitch = pitch;
    p.heading = heading;
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    Views, FitRecovery,
    ::testing::Values(Case{"straight_dorsal", tilted(Pose{}, 0.0, 0.3), true, 0.0, -70, 70},
                      Case{"bent_dorsal", tilted(bent(Pose{}), 0.2, -0.4), false, 0.5, -70, 70},
                      Case{"straight_lateral", tilted(lateral(Pose{}), 0.1, 0.1), false, -0.3, 20, 140},
                      Case{"bent_lateral", tilted(lateral(bent(Pose{})), 0.0, 2.8), true, 0.0, 20, 140}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrin::testing
