// The library's entry points. Queries rebuild the body from the record alone, so every
// answer follows the latest fit that the record holds.
#include "morphan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include "body_geometry.h"
#include "model_fit.h"

using namespace tavrin;
using namespace tavrin::morphan;

namespace {

// The latest fit's parameters, which get_model_parms hands out. The library keeps this
// one record itself, as its callers expect.
struct LastFit {
    std::array<double, kParamCount> params{};
    Long count = 0;
    Long fits = 0;
};
LastFit& last_fit() {
    static LastFit fit;
    return fit;
}

FitRecord record_for_queries(const ModelState& state) {
    FitRecord rec = load_fit_record(state);
    if (rec.valid) return rec;
    // Never reset: a neutral body of unit scale at the origin.
    std::array<double, kParamCount> zeros{};
    return neutral_record(state, zeros.data(), 0.0, false);
}

Long to_pixel(double v) {
    if (!std::isfinite(v)) return 0;
    return Long(std::lrint(std::clamp(v, -1e9, 1e9)));
}

}  // namespace

extern "C" {

void reset_model_parameters(ModelState* state, KnownPoints* points, const ModelSettings* settings, Long reset_pose,
                            double* model_buffer, double* model_params, Long flags) {
    (void)points;
    (void)flags;
    FitRecord rec = neutral_record(*state, model_params, settings->distend_belly, reset_pose == 0);
    store_fit_record(*state, rec);
    for (int i = 0; i < kParamCount; ++i) model_params[i] = rec.params[i];
    std::fill(model_buffer, model_buffer + kBufferCount, 0.0);
}

Long fit_to_known_points(ModelState* state, KnownPoints* points, const ModelSettings* settings, Long first,
                         Long second, Long window, double* model_buffer, double* model_params) {
    (void)window;
    const FitOutcome out = fit_model(*state, *points, *settings, first != 0, second != 0, model_params);
    if (!out.placed) return -1;
    LastFit& last = last_fit();
    std::copy(model_params, model_params + kParamCount, last.params.begin());
    last.count = ParamLayout::of(*state).end;
    ++last.fits;
    model_buffer[0] = out.cost;
    model_buffer[1] = out.iterations;
    model_buffer[2] = load_fit_record(*state).mirror;
    model_buffer[3] = last.fits;
    return 0;
}

Long get_model_parms(double* fitted_params) {
    const LastFit& last = last_fit();
    std::copy(last.params.begin(), last.params.end(), fitted_params);
    return last.count;
}

void get_sampling_positions(const ModelState* state, const ModelSettings* settings, Long rows, Long cols,
                            const double* corners, Long* positions) {
    const int o = std::max<int>(1, settings->oversampling);
    const int sample_rows = std::min<int>(std::max<int>(rows, 0) * o, kPositionsSide - 1);
    const int sample_cols = std::min<int>(std::max<int>(cols, 0) * o, kPositionsSide - 1);
    if (sample_rows <= 0 || sample_cols <= 0) return;
    const BodyGeometry body(*state, record_for_queries(*state));

    // Sample k of a cell sits at (k + 0.5) / o of the cell, cells spaced so that the
    // first and last cells' centres are the corners.
    auto cell_fraction = [o](int index, int cells) {
        const int cell = (index - 1) / o;
        const int sub = (index - 1) % o;
        const double u = cell + (sub + 0.5) / o - 0.5;
        return cells > 1 ? u / (cells - 1) : 0.0;
    };
    // Corners (y, theta): (y0,t0), (y0,t1), (y1,t0), (y1,t1), blended bilinearly.
    auto corner = [&](int k, int e) { return corners[2 * k + e]; };
    std::vector<double> fj(sample_cols + 1);
    for (int j = 1; j <= sample_cols; ++j) fj[j] = cell_fraction(j, cols);
    // Rows of one y (the usual rectangle of corners) share their cross-section.
    const bool rows_share_y = corner(0, 0) == corner(1, 0) && corner(2, 0) == corner(3, 0);
    for (int i = 1; i <= sample_rows; ++i) {
        const double u = cell_fraction(i, rows);
        const double row_y = (1 - u) * corner(0, 0) + u * corner(2, 0);
        const Section row = body.section(row_y);
        for (int j = 1; j <= sample_cols; ++j) {
            const double v = fj[j];
            auto blend = [&](int e) {
                return (1 - u) * ((1 - v) * corner(0, e) + v * corner(1, e)) +
                       u * ((1 - v) * corner(2, e) + v * corner(3, e));
            };
            const Vec2 p = rows_share_y ? body.screen_on(row, blend(1)) : body.screen(blend(0), blend(1));
            Long* cell = positions + 2 * (size_t(j) + size_t(kPositionsSide) * size_t(i));
            cell[0] = to_pixel(p.x());
            cell[1] = to_pixel(p.y());
        }
    }
}

void find_ray(const ModelState* state, const ModelSettings* settings, double y, double theta, double* ray) {
    const double point[2] = {y, theta};
    find_rays(state, settings, 1, point, ray);
}

void find_rays(const ModelState* state, const ModelSettings* settings, Long count, const double* points,
               double* rays) {
    (void)settings;
    if (count <= 0) return;
    const BodyGeometry body(*state, record_for_queries(*state));
    Section section;
    std::uint64_t section_y = 0;  // bits of the y that `section` belongs to
    for (Long k = 0; k < count; ++k) {
        const double y = points[2 * k], theta = points[2 * k + 1];
        // Compared bit for bit: a section is reused only for exactly the same y.
        if (k == 0 || std::bit_cast<std::uint64_t>(y) != section_y) {
            section = body.section(y);
            section_y = std::bit_cast<std::uint64_t>(y);
        }
        const Vec3 p = body.camera_on(section, theta);
        const Vec3 n = body.normal_on(section, theta);
        const double values[kViewRayCount] = {p.x(), p.y(), p.z(), 0, 0, 1, p.x(), p.y(), n.x(), n.y(), n.z()};
        std::copy(values, values + kViewRayCount, rays + kViewRayCount * k);
    }
}

void y_theta_to_screen(const ModelState* state, const ModelSettings* settings, double y, double theta, Long* sx,
                       Long* sy) {
    (void)settings;
    const BodyGeometry body(*state, record_for_queries(*state));
    const Vec2 p = body.screen(y, theta);
    *sx = to_pixel(p.x());
    *sy = to_pixel(p.y());
}

}  // extern "C"
