// Queries on a placed model: view rays, outlines, sampling positions, the last-fit
// record, and sane answers before any fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include "body_scene.h"

namespace tavrin::testing {
namespace {

// Writes the truth record for the pose, with the given belly distension, into the state through
// store_fit_record, so the queries below see a placed model without running any fit.
ModelState placed_state(const Pose& pose, double distend = 0) {
    ModelState st = make_body_state();
    morphan::FitRecord rec = truth_record(st, pose);
    rec.distend_belly = distend;
    morphan::store_fit_record(st, rec);
    return st;
}

// Angle in degrees between the vector in ray[8..10] and the depth axis, taken from |ray[10]| over
// the vector's length; (0, 0, -1) gives acos(1) = 0. The tests read a negative ray[10] as facing
// the camera and a positive one as facing away.
double view_angle_deg(const double* ray) {
    return std::acos(std::fabs(ray[10]) / std::sqrt(ray[8] * ray[8] + ray[9] * ray[9] + ray[10] * ray[10])) * 180 /
           kPi;
}

TEST(ViewRays, DorsalCentreLooksAtTheCameraAndTheFarSideFacesAway) {
    const ModelState st = placed_state(Pose{});
    const ModelSettings set = default_settings();
    double ray[morphan::kViewRayCount];
    find_ray(&st, &set, 45, 0, ray);  // widest section: no taper
    EXPECT_LT(ray[10], 0);
    // On the back of a dorsal view at the widest section, the surface must face the camera to
    // within one degree.
    EXPECT_LT(view_angle_deg(ray), 1.0);
    for (double t : {-60.0, -30.0, 30.0, 60.0}) {
        find_ray(&st, &set, 50, deg(t), ray);
        EXPECT_LT(ray[10], 0) << t;
        // An ellipse of half-axes 9 (across) and 5 (back): the normal turns less than the angle.
        EXPECT_NEAR(view_angle_deg(ray), std::atan(std::tan(deg(std::fabs(t))) * 5 / 9) * 180 / kPi, 1) << t;
    }
    // Beyond the outline (about +-90 degrees) the surface turns away.
    for (double t : {-170.0, -120.0, -100.0, 100.0, 120.0, 180.0}) {
        find_ray(&st, &set, 50, deg(t), ray);
        EXPECT_GT(ray[10], 0) << t;
    }
    // The ray's point is the screen position of the body point.
    Long sx, sy;
    y_theta_to_screen(&st, &set, 30, deg(40), &sx, &sy);
    find_ray(&st, &set, 30, deg(40), ray);
    // ray[6] and ray[7] must match the projected point; the 0.5 slack covers y_theta_to_screen
    // rounding to Long.
    EXPECT_NEAR(ray[6], sx, 0.5);
    EXPECT_NEAR(ray[7], sy, 0.5);
}

TEST(ViewRays, FlankViewShowsThePositiveFlank) {
    Pose p;
    p.roll = kPi / 2;  // back up, nose to the right: the mirrored labels put +theta toward us
    const ModelState st = placed_state(p);
    const ModelSettings set = default_settings();
    double ray[morphan::kViewRayCount];
    // With a quarter-turn roll, theta +90 must face the camera within 5 degrees, and theta -90
    // must face away.
    find_ray(&st, &set, 45, deg(90), ray);
    EXPECT_LT(ray[10], 0);
    EXPECT_LT(view_angle_deg(ray), 5);
    find_ray(&st, &set, 45, deg(-90), ray);
    EXPECT_GT(ray[10], 0);
    // The back (theta 0) lies above the belly on the screen.
    Long bx, by, vx, vy;
    y_theta_to_screen(&st, &set, 50, 0, &bx, &by);
    y_theta_to_screen(&st, &set, 50, kPi, &vx, &vy);
    EXPECT_LT(by, vy);
}

TEST(ViewRays, DistendBellyDeepensTheBelly) {
    Pose p;
    p.roll = kPi / 2;
    const ModelSettings set = default_settings();
    // Each call places a fresh state, so the only difference between the two depths is
    // distend_belly. At y 50, u = 5/56 and shape is about 0.996, so the belly is about 5.98 units,
    // close enough to the 21 px expected within the 1.5 px slack.
    auto depth = [&](double distend) {
        const ModelState st = placed_state(p, distend);
        Long ax, ay, bx, by;
        y_theta_to_screen(&st, &set, 50, 0, &ax, &ay);
        y_theta_to_screen(&st, &set, 50, kPi, &bx, &by);
        return double(by - ay);
    };
    EXPECT_NEAR(depth(50) - depth(0), 0.5 * 6 * 7, 1.5);  // half of a 6-unit belly at scale 7
}

TEST(ModelLines, OutlineAndWireLieOnTheBody) {
    const ModelState st = placed_state(Pose{});
    // The -777 fill is a sentinel: the check after the loop requires the slot just past the last
    // returned point to be untouched. Mode 1's count must also be even and must exceed mode 0's.
    std::vector<Long> lines(size_t(morphan::kModelLinePoints) * 2, -777);
    const Long outline = get_model_lines(&st, lines.data(), 0);
    const Long wire = get_model_lines(&st, lines.data(), 1);
    EXPECT_GT(outline, 90);
    EXPECT_GT(wire, outline);
    EXPECT_EQ(wire % 2, 0);
    // Pose{}: body from x 150 to 850 around y 330, at most 9 * 7 = 63 px to each side.
    for (Long k = 0; k < wire; ++k) {
        // The 10 px margins over 150..850 and 63 px leave room for rounding and the taper of the
        // outline.
        EXPECT_GE(lines[2 * k], 140);
        EXPECT_LE(lines[2 * k], 860);
        EXPECT_LE(std::abs(lines[2 * k + 1] - 330), 70);
    }
    EXPECT_EQ(lines[2 * wire], -777);
}

TEST(SamplingPositions, OversampledCellsSurroundTheirPosition) {
    Pose p;
    p.heading = 0.4;
    const ModelState st = placed_state(p);
    ModelSettings set = default_settings();
    const double corners[8] = {10, -1.2, 10, 1.2, 90, -1.2, 90, 1.2};
    const size_t size = size_t(morphan::kPositionsSide) * morphan::kPositionsSide * 2;
    std::vector<Long> one(size), two(size);
    // A 16 x 16 request is made twice, with oversampling 1 and then 2, so the second grid is 32 x
    // 32 over the same corners.
    get_sampling_positions(&st, &set, 16, 16, corners, one.data());
    set.oversampling = 2;
    get_sampling_positions(&st, &set, 16, 16, corners, two.data());
    // Positions are read 1-based as x, y pairs with a row stride of 641; j is the column, i the
    // row, and e picks x (0) or y (1). Cell (1, 1) is at index 2 * (1 + 641) = 1284.
    auto at = [](const std::vector<Long>& v, int j, int i, int e) { return v[2 * (size_t(j) + 641 * size_t(i)) + e]; };
    for (int b = 1; b <= 16; ++b)
        for (int a = 1; a <= 16; ++a)
            for (int e = 0; e < 2; ++e) {
                double mean = 0;
                for (int di = 0; di < 2; ++di)
                    for (int dj = 0; dj < 2; ++dj) mean += at(two, 2 * a - 1 + dj, 2 * b - 1 + di, e) / 4.0;
                EXPECT_NEAR(mean, at(one, a, b, e), 1.5) << a << "," << b;
            }
    // Corners: first and last cells sit on the corner values.
    const auto first = morphan::BodyGeometry(st, morphan::load_fit_record(st)).screen(10, -1.2);
    EXPECT_NEAR(at(one, 1, 1, 0), first.x(), 0.5);
    EXPECT_NEAR(at(one, 1, 1, 1), first.y(), 0.5);
}

TEST(SamplingPositions, GridsBeyondTheArrayStopAtItsEdge) {
    const ModelState st = placed_state(Pose{});
    ModelSettings set = default_settings();
    // Oversampling 4 over 256 cells asks for 1024 samples a side. Writing must stop at the array's
    // end, so the 16 sentinel values past it stay -5, while cell (640, 640) is still written.
    set.oversampling = 4;  // 4 * 256 samples: more than 640
    const double corners[8] = {10, -1, 10, 1, 90, -1, 90, 1};
    const size_t size = size_t(morphan::kPositionsSide) * morphan::kPositionsSide * 2;
    std::vector<Long> pos(size + 16, -5);
    get_sampling_positions(&st, &set, 256, 256, corners, pos.data());
    for (size_t k = size; k < pos.size(); ++k) EXPECT_EQ(pos[k], -5);
    EXPECT_NE(pos[2 * (640 + 641 * 640)], -5);
}

TEST(BeforeAnyFit, QueriesGiveSaneAnswers) {
    ModelState st = make_body_state();
    KnownPoints kp{};
    ModelSettings set = default_settings();
    auto params = file_params();
    std::vector<double> buffer(morphan::kBufferCount);
    std::vector<Long> lines(size_t(morphan::kModelLinePoints) * 2);
    // A record never reset, then one just reset: no outline, finite projections.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(get_model_lines(&st, lines.data(), 1), 0);
        Long sx = 99, sy = 99;
        y_theta_to_screen(&st, &set, 50, 0.5, &sx, &sy);
        EXPECT_LT(std::abs(sx) + std::abs(sy), 200);
        double ray[11];
        find_ray(&st, &set, 50, 0, ray);
        for (double v : ray) EXPECT_TRUE(std::isfinite(v));
        reset_model_parameters(&st, &kp, &set, 1, buffer.data(), params.data(), 0);
    }
    // Two resets must leave the file's scale and first width factor at their starting value of 1.
    EXPECT_DOUBLE_EQ(params[5], 1.0);
    EXPECT_DOUBLE_EQ(params[12], 1.0);  // the file's width factors stay
}

TEST(Fit, TooFewMarksLeaveTheModelAlone) {
    ModelState st = make_body_state();
    KnownPoints kp{};
    ModelSettings set = default_settings();
    auto params = file_params();
    std::vector<double> buffer(morphan::kBufferCount);
    reset_model_parameters(&st, &kp, &set, 1, buffer.data(), params.data(), 0);
    kp.midline.count = 1;
    kp.placed[0] = 1;
    kp.weight[0] = 1000;
    // The copy is taken after the reset, so memcmp compares the whole state against what the
    // failed fit saw. A single midline point must return -1 and change nothing.
    const ModelState before = st;
    EXPECT_EQ(fit_to_known_points(&st, &kp, &set, 1, 0, 0, buffer.data(), params.data()), -1);
    EXPECT_EQ(std::memcmp(&before, &st, sizeof st), 0);
}

TEST(Fit, LastFitRecordHoldsTheScaleAndUnplacedPinsFollowTheModel) {
    ModelState st = make_body_state();
    Pose pose;
    pose.scale = 6;
    const morphan::FitRecord truth = truth_record(st, pose);
    KnownPoints kp = render_marks(st, truth, 3);
    ModelSettings set = default_settings();
    set.lock_pitch = 1;
    auto params = file_params();
    std::vector<double> buffer(morphan::kBufferCount);
    reset_model_parameters(&st, &kp, &set, 1, buffer.data(), params.data(), 0);
    // Only pins 0, 2 and 3 are placed. Pin 6, an eye, is cleared to (0, 0) and left unplaced, so
    // after the fit its position must come from the model, within 4 px of the truth eye.
    for (int i = 0; i < 8; ++i) kp.placed[i] = i == 0 || i == 2 || i == 3;
    kp.special[6] = {0, 0};
    ASSERT_EQ(fit_to_known_points(&st, &kp, &set, 1, 1, 0, buffer.data(), params.data()), 0);
    double fitted[morphan::kParamCount];
    EXPECT_EQ(get_model_parms(fitted), 21);  // 7 + 5 + 4 + 3 + 2
    EXPECT_NEAR(fitted[5], 6, 0.15);
    // The record's scale must equal the caller's params[5] exactly, and lie within 0.15 of the
    // truth scale 6.
    EXPECT_DOUBLE_EQ(fitted[5], params[5]);
    const auto eye = morphan::BodyGeometry(st, truth).screen(st.special_y[6], st.special_theta[6]);
    EXPECT_NEAR(kp.special[6].x, eye.x(), 4);
    EXPECT_NEAR(kp.special[6].y, eye.y(), 4);
}

}  // namespace
}  // namespace tavrin::testing
