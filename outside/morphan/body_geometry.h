#pragma once
// The generalised cylinder itself: a body axis from y_first (tail) to y_last (nose),
// bent in the image plane by per-segment headings, pitched about its middle and turned
// in the image by the heading parameter, with elliptical cross-sections (lateral
// half-axis, dorsal and ventral half-axes, dorsal offset) rolled about the axis and
// twisted along it; a scaled-orthographic camera maps it to marking-box pixels.
// Camera coordinates: x right, y down, z away from the camera.
#include <Eigen/Core>
#include <array>
#include <vector>
#include "fit_record.h"
#include "model_state.h"

namespace tavrin::morphan {

using Vec2 = Eigen::Vector2d;
using Vec3 = Eigen::Vector3d;

// The body's frame and cross-section at one y, in model coordinates (before pitch,
// heading, scale and shift).
struct Section {
    Vec3 centre;   // axis point
    Vec3 forward;  // unit tangent, tail to nose
    Vec3 left;     // rolled lateral direction (theta = +90 degrees)
    Vec3 dorsal;   // rolled dorsal direction (theta = 0)
    double half_width = 1;
    double half_height = 1;  // dorsal half-axis
    double half_depth = 1;   // ventral half-axis (distend_belly included)
    double offset = 0;       // centre of the section above the axis
    double d_width = 0, d_height = 0, d_depth = 0, d_offset = 0;  // per unit y
};

class BodyGeometry {
public:
    BodyGeometry(const ModelState& state, const FitRecord& record);

    double y_first() const { return y_first_; }
    double y_last() const { return y_last_; }
    double mirror() const { return mirror_; }

    Section section(double y) const;
    Vec3 camera(double y, double theta) const { return camera_on(section(y), theta); }  // pixels
    Vec2 screen(double y, double theta) const { return camera(y, theta).head<2>(); }
    Vec3 normal(double y, double theta) const { return normal_on(section(y), theta); }  // outward, unit
    // The same on a section computed once for many angles (sampling rows, ray grids);
    // theta as the caller gives it.
    Vec3 camera_on(const Section& s, double theta) const { return to_camera(section_point(s, mirror_ * theta)); }
    Vec2 screen_on(const Section& s, double theta) const { return camera_on(s, theta).head<2>(); }
    Vec3 normal_on(const Section& s, double theta) const;
    Vec2 axis_screen(double y) const;
    Vec2 axis_direction(double y) const;  // unit screen direction of the axis, tail to nose

    // The two outline points of the section at y (where the surface turns away from
    // the camera): [0] on the left of the screen axis direction (d.y, -d.x), [1] right.
    std::array<Vec2, 2> silhouette(double y) const;

    // Camera rotation applied to model vectors, and the projection of a model point.
    Vec3 rotate(const Vec3& v) const { return rotation_ * v; }
    Vec3 to_camera(const Vec3& model_point) const;
    Vec3 view_in_model() const { return view_model_; }

private:
    double interpolate_list(int list, double y, double fallback) const;
    Vec3 section_point(const Section& s, double theta_internal) const;

    double y_first_ = 0, y_last_ = 1, y_mid_ = 0.5;
    double mirror_ = 1;
    double distend_ = 0;
    double roll_ = 0;
    double scale_ = 1, shift_x_ = 0, shift_y_ = 0;
    Eigen::Matrix3d rotation_;
    Vec3 view_model_;

    // Profile rows (sorted by position) and per-list knots at segment middles.
    struct ProfileSample {
        double y;
        double width, height, depth, offset;
    };
    std::vector<ProfileSample> profile_;
    struct ListKnots {
        std::vector<double> y;
        std::vector<double> value;
    };
    std::array<ListKnots, 4> lists_;

    // Axis table: uniform nodes over [y_first, y_last].
    static constexpr int kAxisNodes = 65;
    double axis_step_ = 0;
    std::array<Vec2, kAxisNodes> axis_points_{};
    std::array<double, kAxisNodes> axis_heading_{};
    double heading_at(double y) const;
};

}  // namespace tavrin::morphan
