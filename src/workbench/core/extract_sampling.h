#pragma once
// The extract: the body surface between y0 .. y1 along the body and t0 .. t1 around it,
// cut into 2 core_rows by 2 core_cols cells; each cell's grey value is the mean photo
// intensity of its o x o model positions, stretched to 0 .. 255; cells seen too
// obliquely, from behind, off the photograph or painted out are masked and take the
// mean grey. Indexing: extract (a, b), a around the body, b along it.
#include <QImage>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>
#include "photo_canvas.h"
#include "shared/shared_state.h"

namespace tavrin::workbench {

struct ExtractGrid {
    int rows = 0;  // R = 2 core_rows, along the body
    int cols = 0;  // C = 2 core_cols, around it
    int oversampling = 1;
    double y0 = 0, y1 = 0, t0 = 0, t1 = 0;
};
inline constexpr int kPositionsSide = 641;

// Empty when the grid can be sampled, else the operator's message.
QString check_extract_grid(const ExtractGrid& g);

// Reads the largest viewing angle from its text box (C locale); none when not a number.
std::optional<double> parse_view_angle(const QString& text);

struct ExtractSources {
    const PhotoCanvas& photo;
    const QImage& mask;               // the class mask
    const std::vector<Long>& positions;  // (0 To 640, 0 To 640) of (x, y): (j, i) at 2 (j + 641 i)
    // Outward normals at body points given as (y, theta) pairs one after the other; z
    // negative faces the camera. The extract asks for all its points in one call, so the
    // body model is built once per extract, not once per cell.
    std::function<std::vector<std::array<double, 3>>(const std::vector<double>& y_theta)> normals;
    bool do_highlight = false;
    bool sampling_mode = false;
    bool yellow_black = false;
    double max_view_angle = 65;
};

struct ExtractResult {
    double centre_view_angle = 0;
    QImage picture_cell;  // 257 x 257; cell (a, b) drawn at (257 - a, b)
    int masked = 0;
};

// Viewing angle in degrees of a normal: arccos(|dz| / |d|); 90 for a zero normal.
double view_angle_degrees(const std::array<double, 3>& d);

ExtractResult sample_extract(const ExtractGrid& g, const ExtractSources& src, Extract& out);

}  // namespace tavrin::workbench
