#pragma once
// morphan: the body-model library. A generalised cylinder (a bent, pitched and rolled
// body axis with elliptical cross-sections) seen by a scaled-orthographic camera,
// fitted to the marks on a photograph. Entry names and argument order are the ones
// the extraction window binds; records are passed by address, arrays as their first
// element. See MODEL.md for what the body-model file and the settings mean here.
#include "known_points.h"
#include "model_state.h"
#include "shared/model_settings.h"
#include "shared/numeric_types.h"

namespace tavrin::morphan {
inline constexpr int kParamCount = 71;           // model_params / fitted_params (0 To 70)
inline constexpr int kBufferCount = 200;         // model_buffer (0 To 199)
inline constexpr int kViewRayCount = 11;         // view_ray (0 To 10)
inline constexpr int kPositionsSide = 641;       // sample_positions (0 To 640, 0 To 640)
inline constexpr int kModelLinePoints = 16801;   // model_lines (0 To 16800)
}  // namespace tavrin::morphan

extern "C" {

// Neutral model: pose cleared, shape parameters set to the file's values (elements
// N0+6.. of `model_params`) or their defaults; forgets any earlier fit. `reset_pose`
// 0 keeps pitch, roll, heading and position of `model_params`. `flags` is unused.
void reset_model_parameters(tavrin::ModelState* state, tavrin::KnownPoints* points,
                            const tavrin::ModelSettings* settings, tavrin::Long reset_pose, double* model_buffer,
                            double* model_params, tavrin::Long flags);

// Fits the model to the placed special points, the midline and the edges of `points`.
// first != 0: start the pose from the marks (element 0 of `model_params` is the start
// pitch) and fit pose and bend; second != 0: fit every shape parameter as well,
// starting from the current fit. The result goes into `state` (and `model_params`);
// special points whose placed flag is 0 receive the model's projection. `window` is
// not used. Returns 0, or -1 when the marks are too few to place the model.
tavrin::Long fit_to_known_points(tavrin::ModelState* state, tavrin::KnownPoints* points,
                                 const tavrin::ModelSettings* settings, tavrin::Long first, tavrin::Long second,
                                 tavrin::Long window, double* model_buffer, double* model_params);

// Copies the latest fit's 71 parameters (element 5 is the scale, pixels per model
// unit); returns the number of parameters in use, 0 before any fit.
tavrin::Long get_model_parms(double* fitted_params);

// sample_corners: 4 x (y, theta) = (y0,t0), (y0,t1), (y1,t0), (y1,t1). sample_positions:
// 641 x 641 of (Long x, Long y), element (j, i) at index j + 641 i, for sample row
// i = 1 .. o*rows along the body and column j = 1 .. o*cols around it.
void get_sampling_positions(const tavrin::ModelState* state, const tavrin::ModelSettings* settings,
                            tavrin::Long rows, tavrin::Long cols, const double* sample_corners,
                            tavrin::Long* sample_positions);

// view_ray: 0..2 the surface point (camera pixels, z away from the camera), 3..5 the
// viewing direction (0, 0, 1), 6..7 its screen position, 8..10 the outward unit normal
// (negative z: the surface faces the camera).
void find_ray(const tavrin::ModelState* state, const tavrin::ModelSettings* settings, double y, double theta,
              double* view_ray);

// find_ray for `count` body points at once: `points` holds (y, theta) pairs, `view_rays`
// receives 11 values per point, each as find_ray gives them. The body is built once for
// all the points and consecutive points of one y share their cross-section, so a whole
// extract grid costs little more than its trigonometry.
void find_rays(const tavrin::ModelState* state, const tavrin::ModelSettings* settings, tavrin::Long count,
               const double* points, double* view_rays);

// Outline segments (point k to k + 1, k even) in marking-box pixels; returns the number
// of points. mode 0: silhouette only; otherwise silhouette and wire lines. 0 before a fit.
tavrin::Long get_model_lines(const tavrin::ModelState* state, tavrin::Long* model_lines, tavrin::Long mode);

void y_theta_to_screen(const tavrin::ModelState* state, const tavrin::ModelSettings* settings, double y,
                       double theta, tavrin::Long* sx, tavrin::Long* sy);

}  // extern "C"
