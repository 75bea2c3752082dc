/*
 * Checks an extract grid, then samples the photograph at the model's stored positions into the
 * extract's cells. sample_extract sums each cell's o by o samples, takes the smallest and largest
 * cell value, and asks src.normals once for every cell's body point plus the grid centre. It then
 * masks each cell or stretches its grey, drawing the cell picture as it goes. Last, every cell
 * whose mask is not 0 takes the mean of the unmasked greys.
 */
#include "extract_sampling.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include "colours.h"
#include "raster.h"
#include "rounding.h"

namespace tavrin::workbench {
namespace {
constexpr double kDegreesPerRadian = 180.0 / 3.14159;
// The grey of every cell when the grid is flat (largest value equals the smallest).
constexpr double kFlatExtractValue = 0.0;
// The mean grey when no cell is sampled.
constexpr double kNoSampledCellMean = 0.0;
}  // namespace

QString check_extract_grid(const ExtractGrid& g) {
    // At least two rows and two columns are needed, since the body points divide by rows - 1 and
    // cols - 1.
    if (g.rows < 2 || g.cols < 2 || g.rows > kGridSize || g.cols > kGridSize)
        return QStringLiteral("The extract grid of %1 by %2 cells cannot be sampled: core_rows and core_cols must be "
                              "1 to 128.")
            .arg(g.rows)
            .arg(g.cols);
    // Sample indices run up to oversampling times the cells, which must stay within the positions
    // table: 5 x 128 = 640 fits, 6 x 128 = 768 does not.
    if (g.oversampling < 1 || g.oversampling * g.rows > kPositionsSide - 1 ||
        g.oversampling * g.cols > kPositionsSide - 1)
        return QStringLiteral("The oversampling of %1 is too large for a grid of %2 by %3 cells (at most 640 "
                              "samples each way).")
            .arg(g.oversampling)
            .arg(g.rows)
            .arg(g.cols);
    return {};
}

std::optional<double> parse_view_angle(const QString& text) {
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

double view_angle_degrees(const std::array<double, 3>& d) {
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(len > 0)) return 90.0;
    // The clamp keeps rounding from pushing acos past 1; (0, 0, -1) gives 0 degrees and (1, 0, -1)
    // about 45.
    return std::acos(std::min(1.0, std::abs(d[2]) / len)) * kDegreesPerRadian;
}

ExtractResult sample_extract(const ExtractGrid& g, const ExtractSources& src, Extract& out) {
    const int R = g.rows, C = g.cols, o = g.oversampling;
    auto position = [&](int j, int i) {
        const std::size_t k = 2 * (std::size_t(j) + std::size_t(kPositionsSide) * std::size_t(i));
        return QPoint(src.positions[k], src.positions[k + 1]);
    };
    // Cells are cleared first because the samples are added into them.
    for (int a = 1; a <= C; ++a)
        for (int b = 1; b <= R; ++b) out.values(a, b) = 0;
    // Dividing each sample's r + g + b by 3 o squared makes a cell the mean channel intensity of
    // its samples.
    const double per_sample = 3.0 * o * o;
    for (int i = 1; i <= o * R; ++i) {
        for (int j = 1; j <= o * C; ++j) {
            const QPoint p = position(j, i);
            // Off the photograph a sample reads black (its cell is masked below).
            const QRgb c = src.photo.contains(p.x(), p.y()) ? src.photo.shown(p.x(), p.y()) : colour::black;
            const int r = qRed(c), gr = qGreen(c), bl = qBlue(c);
            // Samples 1 .. o go to cell 1: with o = 3, j = 4 .. 6 give a = 2.
            const int a = (j + o - 1) / o, b = (i + o - 1) / o;
            out.values(a, b) += (r + gr + bl) / per_sample;
            if (src.yellow_black) out.values(a, b) += (r + gr - bl) / per_sample;
            // Each sample overwrites these, so a cell keeps the colour of its last sample.
            out.rgb[0](a, b) = Integer(r);
            out.rgb[1](a, b) = Integer(gr);
            out.rgb[2](a, b) = Integer(bl);
        }
    }
    // The range covers every cell, including those masked below; with yellow_black a value can go
    // above 255 or below 0, which is clamped to 0 here.
    float mx = 0, mn = 255;
    for (int a = 1; a <= C; ++a) {
        for (int b = 1; b <= R; ++b) {
            double& v = out.values(a, b);
            if (v < 0) v = 0;
            mx = std::max(mx, float(v));
            mn = std::min(mn, float(v));
        }
    }
    ExtractResult res;
    res.picture_cell = QImage(kGridSize + 1, kGridSize + 1, QImage::Format_RGB32);
    res.picture_cell.fill(Qt::white);
    // One body point per cell, b along the body, a around it, then the grid's centre.
    std::vector<double> y_theta;
    y_theta.reserve(2 * (std::size_t(R) * std::size_t(C) + 1));
    for (int b = 1; b <= R; ++b) {
        for (int a = 1; a <= C; ++a) {
            // Even steps from y0 to y1: R = 3 over 0 .. 10 gives 0, 5, 10.
            y_theta.push_back(g.y0 + (g.y1 - g.y0) * (b - 1) / (R - 1));
            y_theta.push_back(g.t0 + (g.t1 - g.t0) * (a - 1) / (C - 1));
        }
    }
    y_theta.push_back((g.y0 + g.y1) / 2);
    y_theta.push_back((g.t0 + g.t1) / 2);
    const std::vector<std::array<double, 3>> normals = src.normals(y_theta);
    // The mask test reads the cell's middle sample (its only one when o is 1).
    const int mid = o / 2;
    double sum = 0;
    long count = 0;
    for (int b = 1; b <= R; ++b) {
        for (int a = 1; a <= C; ++a) {
            // Normals come back in the order pushed, b outer and a inner.
            const auto& d = normals[std::size_t(b - 1) * std::size_t(C) + std::size_t(a - 1)];
            const double angle = view_angle_degrees(d);
            // With o = 3, cell a = 2 reads sample 5, the middle of 4 .. 6.
            const QPoint p = position((a - 1) * o + 1 + mid, (b - 1) * o + 1 + mid);
            const bool on_photo = src.photo.contains(p.x(), p.y());
            // A cell is masked when it is off the photo, on a highlight in the class mask or in
            // the shown photo while those modes are on, facing away (positive z), or past the
            // largest viewing angle.
            const bool masked =
                !on_photo || (src.do_highlight && raster::inside(src.mask, p.x(), p.y()) &&
                              same_rgb(src.mask.pixel(p.x(), p.y()), colour::highlight)) ||
                (src.sampling_mode && same_rgb(src.photo.shown(p.x(), p.y()), colour::highlight)) || d[2] > 0 ||
                src.max_view_angle < angle;
            if (masked) {
                out.mask(a, b) = -1;
                out.has_mask = true;
                res.picture_cell.setPixel(257 - a, b, colour::highlight);
                ++res.masked;
            } else {
                const double range = double(mx) - double(mn);
                // Stretched to 0 .. 255: with mn 40 and mx 200, a value of 120 becomes 127.5.
                out.values(a, b) = range > 0 ? (out.values(a, b) - mn) * 255.0 / range : kFlatExtractValue;
                out.mask(a, b) = 0;
                const long v = round_even(out.values(a, b));
                const int grey = std::clamp<int>(int(v), 0, 255);
                res.picture_cell.setPixel(257 - a, b, qRgb(grey, grey, grey));
                sum += double(v);
                ++count;
            }
        }
    }
    const double mean = count > 0 ? sum / double(count) : kNoSampledCellMean;
    const Integer mean_int = Integer(round_even(mean));
    // The whole kGridSize square is walked, so cells outside this grid follow whatever mask they
    // already hold.
    for (int a = 1; a <= kGridSize; ++a) {
        for (int b = 1; b <= kGridSize; ++b) {
            if (out.mask(a, b) == 0) continue;
            out.values(a, b) = mean;
            out.rgb[0](a, b) = out.rgb[1](a, b) = out.rgb[2](a, b) = mean_int;
        }
    }
    res.centre_view_angle = view_angle_degrees(normals.back());
    return res;
}

}  // namespace tavrin::workbench
