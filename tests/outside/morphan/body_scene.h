#pragma once
// A test body (an elongated four-legged animal, 100 units from tail base to snout) and
// marks rendered from a known pose, as the extraction window would hand them over.
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>
#include "outside/morphan/body_geometry.h"
#include "outside/morphan/fit_record.h"
#include "outside/morphan/model_fit.h"
#include "outside/morphan/morphan.h"

namespace tavrin::testing {

inline constexpr double kPi = std::numbers::pi;

inline double deg(double d) { return d * kPi / 180.0; }

inline ModelState make_body_state() {
    ModelState s;
    std::memset(&s, 0, sizeof s);
    s.profile_rows = 26;
    s.profile_cols = 4;
    for (int r = 0; r < 26; ++r) {
        const double y = 4.0 * r;
        const double u = (y - 45.0) / 56.0;
        const double shape = std::sqrt(std::max(0.02, 1 - u * u));
        s.profile[r].position = y;
        s.profile[r].values[0] = 9.0 * shape;  // half-width
        s.profile[r].values[1] = 5.0 * shape;  // back
        s.profile[r].values[2] = 6.0 * shape;  // belly
        s.profile[r].values[3] = 0.5 * shape;  // section centre above the axis
    }
    s.y_first = 0;
    s.y_last = 100;
    const int counts[4] = {6, 5, 4, 3};
    for (int k = 0; k < 4; ++k) {
        s.stations[k].station_count = counts[k];
        for (int i = 0; i < counts[k]; ++i) s.stations[k].station_y[2 * i] = 100.0 * i / (counts[k] - 1);
    }
    s.value_count = 3;
    s.value_angle = deg(15);
    s.value_entries[0].value[0] = -60;
    s.value_entries[1].value[0] = 0;
    s.value_entries[2].value[0] = 60;
    // vent, snout, hind legs, front legs, eyes
    const double ys[8] = {0.1, 100, 14, 14, 70, 70, 93, 93};
    const double ts[8] = {kPi, 0, deg(80), -deg(80), deg(80), -deg(80), deg(55), -deg(55)};
    s.special_count = 8;
    for (int i = 0; i < 8; ++i) s.special_y[i] = ys[i], s.special_theta[i] = ts[i];
    return s;
}

// The file's model_params: scale 1, list 1 start values (section 7) at N0 + 6 = 12.
inline std::vector<double> file_params() {
    std::vector<double> p(morphan::kParamCount, 0.0);
    p[5] = 1.0;
    for (int i = 0; i < 4; ++i) p[12 + i] = 1.0;
    return p;
}

struct Pose {
    double pitch = 0, roll = 0, heading = 0, x = 500, y = 330, scale = 7;
    std::vector<double> bends{0, 0, 0, 0, 0};     // list 0 (params 7..11)
    std::vector<double> widths{1, 1, 1, 1};       // list 1 (12..15)
};

// The bent, turned animal the body-model benchmarks time, seen from above; its flank
// view is the same animal rolled a quarter turn.
inline Pose bent_dorsal_pose() {
    Pose p;
    p.pitch = 0.15;
    p.heading = -0.4;
    p.bends = {-0.35, -0.15, 0.05, 0.2, 0.35};
    return p;
}

inline morphan::FitRecord truth_record(const ModelState& s, const Pose& pose) {
    auto params = file_params();
    morphan::FitRecord rec = morphan::neutral_record(s, params.data(), 0, false);
    rec.params[morphan::kPitch] = pose.pitch;
    rec.params[morphan::kRoll] = pose.roll;
    rec.params[morphan::kHeading] = pose.heading;
    rec.params[morphan::kShiftX] = pose.x;
    rec.params[morphan::kShiftY] = pose.y;
    rec.params[morphan::kScale] = pose.scale;
    for (size_t i = 0; i < pose.bends.size(); ++i) rec.params[7 + i] = pose.bends[i];
    for (size_t i = 0; i < pose.widths.size(); ++i) rec.params[12 + i] = pose.widths[i];
    rec.mirror = std::remainder(pose.roll, 2 * kPi) > kPi / 4 ? -1 : 1;
    rec.fitted = true;
    return rec;
}

class Noise {
public:
    explicit Noise(unsigned seed) : gen_(seed) {}
    morphan::Vec2 operator()(const morphan::Vec2& p) {
        return {std::round(p.x() + dist_(gen_)), std::round(p.y() + dist_(gen_))};
    }

private:
    std::mt19937 gen_;
    std::uniform_real_distribution<double> dist_{-1.5, 1.5};
};

// The window's closing of an edge: three cap points on a regular pentagon over the
// segment from the edge's last point to the other edge's first point.
inline void add_caps(KnownPoints::Polyline& edge, const KnownPoints::Polyline& other) {
    const double vx = other.x[0] - edge.x[19], vy = other.y[0] - edge.y[19];
    const double angles[3] = {deg(108), deg(36), -deg(36)};
    for (int k = 1; k <= 3; ++k) {
        const double c = std::cos(angles[k - 1]), s = std::sin(angles[k - 1]);
        edge.x[19 + k] = Long(std::lrint(edge.x[18 + k] + vx * c + vy * s));
        edge.y[19 + k] = Long(std::lrint(edge.y[18 + k] - vx * s + vy * c));
    }
    edge.count = 23;
}

// Marks of the truth body: 30 midline points, 20 points per edge (top from the nose,
// bottom from the tail) with their caps, the special points, each off by up to 1.5 px.
inline KnownPoints render_marks(const ModelState& s, const morphan::FitRecord& truth, unsigned seed) {
    KnownPoints kp;
    std::memset(&kp, 0, sizeof kp);
    const morphan::BodyGeometry body(s, truth);
    Noise noise(seed);
    kp.midline.count = 30;
    for (int i = 0; i < 30; ++i) {
        const auto p = noise(body.screen(100.0 * i / 29, 0));
        kp.midline.x[i] = Long(p.x()), kp.midline.y[i] = Long(p.y());
    }
    for (int i = 0; i < 20; ++i) {
        const auto t = noise(body.silhouette(99.0 - 98.0 * i / 19)[0]);
        kp.top.x[i] = Long(t.x()), kp.top.y[i] = Long(t.y());
        const auto b = noise(body.silhouette(1.0 + 98.0 * i / 19)[1]);
        kp.bottom.x[i] = Long(b.x()), kp.bottom.y[i] = Long(b.y());
    }
    kp.top.count = kp.bottom.count = 20;
    add_caps(kp.top, kp.bottom);
    add_caps(kp.bottom, kp.top);
    for (int i = 0; i < s.special_count; ++i) {
        const auto p = noise(body.screen(s.special_y[i], s.special_theta[i]));
        kp.special[i] = {Long(p.x()), Long(p.y())};
        kp.weight[i] = i < 2 ? 1000 : 500;
    }
    for (int w = 11; w < 16; ++w) kp.weight[w] = 1000;
    return kp;
}

inline ModelSettings default_settings() {
    ModelSettings m;
    m.scale_special = 1;
    m.scale_mid = 1;
    m.scale_overspill = 0.5;
    m.scale_mag = 0.05;
    m.scale_edge = 1;
    m.scale_stiff = 1;
    m.scale_twist = 1;
    m.scale_thin = 1;
    m.oversampling = 1;
    m.core_rows = 32;
    m.core_cols = 32;
    return m;
}

}  // namespace tavrin::testing
