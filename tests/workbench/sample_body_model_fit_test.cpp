// The sample body model, read by the reader and handed to the body-model library,
// fits marks rendered from a known flank view of itself.
#include <gtest/gtest.h>

#include <filesystem>
#include "outside/morphan/body_scene.h"
#include "workbench/body_model_file.h"
#include "support/source_tree.h"

namespace tavrin::testing {
namespace {

TEST(SampleBodyModel, ReaderFeedsAFitThatFindsTheAnimal) {
    ModelState st;
    std::memset(&st, 0, sizeof st);
    std::vector<double> params(morphan::kParamCount, 0.0);
    KnownPoints kp{};
    ExtractRegion region;
    std::array<std::string, 12> names;
    const auto path = testing::source_tree_file("data/sample/quadruped_body_model.txt");
    const auto read = read_body_model_file(path.string());
    ASSERT_TRUE(read.ok) << read.error;
    BodyModelTargets targets{st, region, params.data(), names, kp};
    apply_body_model(read.file, targets);

    Pose pose;
    pose.roll = -kPi / 2;
    pose.heading = kPi - 0.2;  // facing left, back up
    const auto truth = truth_record(st, pose);
    KnownPoints marks = render_marks(st, truth, 11);
    for (int i = 0; i < 16; ++i) marks.weight[i] = i < 11 ? kp.weight[i] : 1000;
    ModelSettings set = default_settings();
    set.lock_pitch = 1;
    std::vector<double> buffer(morphan::kBufferCount);
    reset_model_parameters(&st, &marks, &set, 1, buffer.data(), params.data(), 0);
    for (int i = 0; i < 11; ++i) marks.placed[i] = i < 4;
    ASSERT_EQ(fit_to_known_points(&st, &marks, &set, 1, 0, 0, buffer.data(), params.data()), 0);
    ASSERT_EQ(fit_to_known_points(&st, &marks, &set, 0, 1, 0, buffer.data(), params.data()), 0);

    const morphan::BodyGeometry want(st, truth);
    for (int i = 0; i < st.special_count; ++i) {
        Long sx, sy;
        y_theta_to_screen(&st, &set, st.special_y[i], st.special_theta[i], &sx, &sy);
        const auto w = want.screen(st.special_y[i], st.special_theta[i]);
        EXPECT_LE(std::hypot(sx - w.x(), sy - w.y()), 5.0) << special_point_label(names[i]);
    }
    // The extract region's centre faces the camera on the flank region of section 3.
    double ray[11];
    find_ray(&st, &set, 0.5 * (read.file.section3.y0 + read.file.section3.y1),
             0.5 * (read.file.section3.theta0 + read.file.section3.theta1), ray);
    EXPECT_LT(ray[10], 0);
}

}  // namespace
}  // namespace tavrin::testing
