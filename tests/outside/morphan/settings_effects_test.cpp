// What the model settings do to a fit: stiffness floor, accumulated shape priors,
// fallback weights.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include "body_scene.h"

namespace tavrin::testing {
namespace {

// Holds everything one fit sequence changes. params starts from the file's values and buffer is
// sized for the library.
struct Fitted {
    ModelState state;
    KnownPoints points;
    std::vector<double> params = file_params();
    std::vector<double> buffer = std::vector<double>(morphan::kBufferCount);
};

// Renders marks with seed 9, resets, places only pins 0 and 1, and runs Initial Fit. EXPECT is
// used instead of ASSERT because gtest's fatal assertions only work in void functions.
Fitted initial_fit(const Pose& truth_pose, const ModelSettings& set) {
    Fitted f;
    f.state = make_body_state();
    f.points = render_marks(f.state, truth_record(f.state, truth_pose), 9);
    reset_model_parameters(&f.state, &f.points, &set, 1, f.buffer.data(), f.params.data(), 0);
    for (int i = 0; i < 11; ++i) f.points.placed[i] = i < 2;
    EXPECT_EQ(fit_to_known_points(&f.state, &f.points, &set, 1, 0, 0, f.buffer.data(), f.params.data()), 0);
    return f;
}

// Range of params 7..11, the five bends; the truth bends -0.4..0.4 give 0.8.
double bend_spread(const std::vector<double>& p) {
    double lo = 1e9, hi = -1e9;
    for (int i = 7; i < 12; ++i) lo = std::min(lo, p[i]), hi = std::max(hi, p[i]);
    return hi - lo;
}

TEST(SettingsEffects, MinStiffnessStraightensTheBody) {
    Pose pose;
    pose.bends = {-0.4, -0.2, 0.0, 0.2, 0.4};
    ModelSettings set = default_settings();
    set.lock_pitch = 1;
    const double free_spread = bend_spread(initial_fit(pose, set).params);
    set.min_stiffness = 10000;
    const double stiff_spread = bend_spread(initial_fit(pose, set).params);
    // A free fit must recover more than 0.6 of the 0.8 spread. A stiffness floor of 10000 must cut
    // the spread below 30 percent of the free fit's.
    EXPECT_GT(free_spread, 0.6);
    EXPECT_LT(stiff_spread, 0.3 * free_spread);
}

TEST(SettingsEffects, AccumulateLetsShapeChangesBuildUp) {
    Pose pose;
    pose.widths = {1.4, 1.4, 1.4, 1.4};
    auto width_after_fits = [&](Long accumulate) {
        ModelSettings set = default_settings();
        set.lock_pitch = 1;
        set.scale_thin = 20;  // a stiff prior: one Fit moves the widths only part way
        set.accumulate = accumulate;
        Fitted f = initial_fit(pose, set);
        std::vector<double> widths;
        for (int k = 0; k < 3; ++k) {
            // Three follow-up Fits (flags 0, 1), recording the second width factor after each.
            // Without accumulate it must stay within 0.01 of the first value. With accumulate it
            // must grow by more than 0.03, yet stay below 1.45, just past the truth 1.4.
            fit_to_known_points(&f.state, &f.points, &set, 0, 1, 0, f.buffer.data(), f.params.data());
            widths.push_back(f.params[13]);
        }
        return widths;
    };
    const auto plain = width_after_fits(0);
    const auto built = width_after_fits(1);
    EXPECT_NEAR(plain[2], plain[0], 0.01);
    EXPECT_GT(built[2], built[0] + 0.03);
    EXPECT_LT(built[2], 1.45);
}

TEST(SettingsEffects, AllZeroWeightsFallBackToDefaults) {
    ModelSettings zero{};
    Pose pose;
    // Every weight, scale, oversampling and core size is zero, yet the fit must still recover
    // scale 7 within 0.2.
    Fitted f = initial_fit(pose, zero);
    EXPECT_NEAR(f.params[5], pose.scale, 0.2);
}

TEST(SettingsEffects, DegenerateMarksGiveNoFitOrAFiniteOne) {
    ModelSettings set = default_settings();
    ModelState st = make_body_state();
    KnownPoints kp{};
    auto params = file_params();
    std::vector<double> buffer(morphan::kBufferCount);
    reset_model_parameters(&st, &kp, &set, 1, buffer.data(), params.data(), 0);
    // Weights 11..15 are set to 1000, as render_marks sets them.
    for (int w = 11; w < 16; ++w) kp.weight[w] = 1000;
    // Every midline point on one pixel: nothing to place the model on.
    kp.midline.count = 5;
    for (int i = 0; i < 5; ++i) kp.midline.x[i] = 100, kp.midline.y[i] = 100;
    EXPECT_EQ(fit_to_known_points(&st, &kp, &set, 1, 0, 0, buffer.data(), params.data()), -1);
    // A two-point midline with edges stacked on it: a fit, and finite numbers.
    kp.midline.count = 2;
    // Moving point 1 to x 400 gives a 300 px midline. Both edges lie on y 100 from x 100 to 320,
    // giving a body of zero width.
    kp.midline.x[1] = 400;
    kp.top.count = kp.bottom.count = 23;
    for (int i = 0; i < 23; ++i) kp.top.x[i] = kp.bottom.x[i] = 100 + 10 * i, kp.top.y[i] = kp.bottom.y[i] = 100;
    EXPECT_EQ(fit_to_known_points(&st, &kp, &set, 1, 1, 0, buffer.data(), params.data()), 0);
    for (double p : params) EXPECT_TRUE(std::isfinite(p));
    std::vector<Long> lines(size_t(morphan::kModelLinePoints) * 2);
    EXPECT_GT(get_model_lines(&st, lines.data(), 1), 0);
}

}  // namespace
}  // namespace tavrin::testing
