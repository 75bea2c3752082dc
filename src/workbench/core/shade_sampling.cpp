/*
 * Collects RGB samples of the pattern classes from clicks on the photo, averages them, builds a
 * band of 25 cross-sections around the midline and classifies the pixels inside that band into the
 * class mask. sample_shades_at fills the ShadeSamples table, update_shade_means derives class
 * means and the light samples' intensity deviation from it, and discriminate hands the same table
 * to N_DISCRIM for linear score coefficients. sample_midline, layout_sampling_band and
 * draw_sampling_band place the band and draw its sides in blue and red on the photo. classify_band
 * then finds the band only through those drawn colours, so the band must be drawn before it runs.
 */
#include "shade_sampling.h"

#include <algorithm>
#include <cmath>
#include "colours.h"
#include "outside/discrim/discrim.h"
#include "raster.h"
#include "rounding.h"

namespace tavrin::workbench {

void ShadeSamples::clear() {
    // Only the counts are reset; old table values stay, but every reader stops at sample_count, so
    // rows past it are never read.
    sample_count = dark_count = light_count = 0;
}

QRgb mean_colour(const std::array<Long, 3>& m) {
    // Each channel is clamped to 0..255 on its own, e.g. {300, -5, 128} gives (255, 0, 128).
    return qRgb(std::clamp<int>(m[0], 0, 255), std::clamp<int>(m[1], 0, 255), std::clamp<int>(m[2], 0, 255));
}

void sample_shades_at(PhotoCanvas& photo, QImage& mask, ShadeSamples& samples, double x, double y, int cls,
                      int radius) {
    // Rounding halves to even puts x = 2.5 at column 2 and 3.5 at column 4.
    const int cx = int(round_even(x)), cy = int(round_even(y));
    for (int i = -radius; i <= radius; ++i) {
        for (int j = -radius; j <= radius; ++j) {
            const int px = cx + i, py = cy + j;
            if (!photo.contains(px, py) || !raster::inside(mask, px, py)) continue;
            const QRgb m = mask.pixel(px, py);
            // Pixels already marked in the mask are skipped, so a dark or light pixel is never
            // sampled twice.
            if (same_rgb(m, colour::red) || same_rgb(m, colour::dark_sample) || same_rgb(m, colour::light_sample))
                continue;
            // A full table ends the whole call, not just the current row of the window.
            if (samples.sample_count >= ShadeSamples::kRows) return;
            const QRgb c = photo.shown(px, py);
            if (cls == kDarkPattern || cls == kLightPattern) {
                Long& count = cls == kDarkPattern ? samples.dark_count : samples.light_count;
                // The break leaves only the inner loop; each later column breaks again at its
                // first usable pixel, so no more of this class are taken.
                if (count >= ShadeSamples::kMaxPerClass) break;
                const QRgb mark = cls == kDarkPattern ? colour::dark_sample : colour::light_sample;
                photo.plot(px, py, mark, true);
                mask.setPixel(px, py, mark);
                ++count;
            }
            // Rows are 1-based: the first sample goes to row 1, with class in column 1 and R, G, B
            // in columns 2 to 4. Erase-colour samples reach this point without being marked or
            // counted per class.
            const int row = ++samples.sample_count;
            samples.at(row, 1) = cls;
            samples.at(row, 2) = qRed(c);
            samples.at(row, 3) = qGreen(c);
            samples.at(row, 4) = qBlue(c);
        }
    }
}

// Class-3 rows are ignored here; the erase mean is set to the fixed value (255, 0, 255) whatever
// was sampled.
void update_shade_means(const ShadeSamples& samples, ShadeMeans& m) {
    std::array<Long, 3> dark{}, light{};
    Long nd = 0, nl = 0;
    m.light_sum = m.light_sum_sq = 0;
    for (int r = 1; r <= samples.sample_count; ++r) {
        const int cls = int(samples.at(r, 1));
        const double R = samples.at(r, 2), G = samples.at(r, 3), B = samples.at(r, 4);
        if (cls == kDarkPattern) {
            dark[0] += Long(R), dark[1] += Long(G), dark[2] += Long(B), ++nd;
        } else if (cls == kLightPattern) {
            light[0] += Long(R), light[1] += Long(G), light[2] += Long(B), ++nl;
            // Intensity is the plain mean of the channels, e.g. (90, 120, 150) gives 120.
            const Single I = Single((R + G + B) / 3.0);
            m.light_sum += I;
            m.light_sum_sq += I * I;
        }
    }
    // Classes without samples end with a zero mean because of this reset.
    m.dark = m.light = {};
    for (int k = 0; k < 3; ++k) {
        if (nd > 0) m.dark[k] = to_long(double(dark[k]) / nd);
        if (nl > 0) m.light[k] = to_long(double(light[k]) / nl);
    }
    // Needs at least three marked light samples; otherwise light_sd keeps its earlier value.
    if (samples.light_count > 2) {
        const double n = samples.light_count;
        // Sample variance (sum of squares minus squared sum over n) over n - 1: intensities 10,
        // 20, 30 give (1400 - 1200) / 2 = 100, so the deviation is 10.
        const double var = (double(m.light_sum_sq) - double(m.light_sum) * m.light_sum / n) / (n - 1);
        m.light_sd = Single(std::sqrt(std::max(0.0, var)));  // rounding can leave a tiny negative
    }
    m.erase = {255, 0, 255};
}

MidlineSamples sample_midline(const KnownPoints& kp, const MidlineGeometry& geo, double f1) {
    MidlineSamples out;
    const int n = kp.midline.count;
    // With no midline points every sample stays at (0, 0) and facing_right stays false.
    if (n < 1) return out;
    auto P = [&](int i) { return QPointF(kp.midline.x[i], kp.midline.y[i]); };
    for (int i = 1; i <= 25; ++i) {
        // A single point or a zero total length puts every sample on the last midline point.
        if (n < 2 || !(geo.length > 0)) {
            out.s[i] = P(n - 1);
            continue;
        }
        // Targets run from (f1 - 0.05 + (1.05 - f1) / 25) of the length up to the full length at i
        // = 25; with f1 = 0.3, sample 1 sits at 0.28 of the length.
        const double target = geo.length * ((f1 - 0.05) + i * (1.05 - f1) / 25.0);
        double sum = 0;
        int j = 1;
        // segment[j] is the length from point j-1 to point j; the walk stops at the first
        // cumulative length that reaches the target.
        for (; j <= n - 1; ++j) {
            sum += geo.segment[j];
            if (sum >= target) break;
        }
        if (j > n - 1) j = n - 1;
        // A repeated point has no direction: step back to the segment before it.
        int k = j;
        while (k > 1 && geo.segment[k] <= 0) --k;
        if (geo.segment[k] <= 0) {
            out.s[i] = P(j);
            continue;
        }
        const double len = geo.segment[k];
        // Zero-length segments skipped after k add nothing to sum, so sum - target is still the
        // overshoot inside segment k: len 10, sum 30, target 26 gives fraction 0.6 from point k-1.
        out.s[i] = P(k - 1) + (P(k) - P(k - 1)) * ((len - (sum - target)) / len);
    }
    out.facing_right = out.s[25].x() > out.s[1].x();
    return out;
}

SamplingBand layout_sampling_band(const ModelState& state, const KnownPoints& kp, const MidlineSamples& ms, int p,
                                  int q) {
    SamplingBand band;
    const auto& s = ms.s;
    // e[i] is 0.8 times the difference of the first two profile values of section i-1, rounded; it
    // scales that cross-section by (e + 40) / 100, so 60 and 10 give e = 40 and a factor of 0.8.
    std::array<double, 26> e{};
    for (int i = 1; i <= 25; ++i)
        e[i] = double(round_even(0.8 * (state.profile[i - 1].values[0] - state.profile[i - 1].values[1])));
    for (int i = 1; i <= 24; ++i) band.line_length += std::hypot(s[i + 1].x() - s[i].x(), s[i + 1].y() - s[i].y());
    const double L = band.line_length;
    std::array<QPointF, 25> w{};
    for (int i = 1; i <= 24; ++i) {
        const QPointF d = s[i + 1] - s[i];
        const double len = std::hypot(d.x(), d.y());
        // Direction of each midline step scaled to 0.22 of the band's line length; a zero-length
        // step gives a zero vector.
        w[i] = len > 0 ? d * (0.22 * L / len) : QPointF();
    }
    // Centre of curvature: where the normals through special points 0 and 1 cross.
    const QPointF s0(kp.special[0].x, kp.special[0].y), s1(kp.special[1].x, kp.special[1].y);
    // Quarter turns of the steps at samples 4 and 24 serve as the normals through special points 0
    // and 1.
    const QPointF d0(w[4].y(), -w[4].x()), d1(w[24].y(), -w[24].x());
    const double cross = d0.x() * d1.y() - d0.y() * d1.x();
    const QPointF r = s1 - s0;
    // Solves s0 + lambda d0 = s1 + mu d1 with 2D cross products; parallel normals put the centre
    // 1e10 steps away, which makes lean almost zero.
    const double lambda = cross == 0 ? 1e10 : (r.x() * d1.y() - r.y() * d1.x()) / cross;
    const QPointF Z = s0 + lambda * d0;
    const double side = (Z.y() - s[2].y()) * w[1].x() - (Z.x() - s[2].x()) * w[1].y();
    // sigma keeps side A on the same side of the midline's direction wherever the centre lies; a
    // side of exactly 0 gives sigma 0 and collapses A and B onto the samples.
    const double sigma = side > 0 ? 1 : side < 0 ? -1 : 0;
    // A centre on special point 0 itself gives no lean to either side.
    const double lean = std::abs(lambda) > 1e-9 ? 0.5 * sigma / std::abs(lambda) : 0.0;
    for (int i = 1; i <= 25; ++i) {
        const QPointF d = Z - s[i];
        const double len = std::hypot(d.x(), d.y());
        const QPointF u = len > 0 ? d / len : QPointF();
        const double f = (e[i] + 40.0) / 100.0;
        // With f = 0.8, p = 15, L = 200 and no lean, A lies 24 pixels from the sample; a lean of
        // 0.25 (lambda 2) makes it 30 and B's matching distance 18.
        const QPointF a = s[i] + (1 + lean) * f * sigma * (p / 100.0) * L * u;
        const QPointF b = s[i] - (1 - lean) * f * sigma * (q / 100.0) * L * u;
        band.A[i] = QPoint(int(round_even(a.x())), int(round_even(a.y())));
        band.B[i] = QPoint(int(round_even(b.x())), int(round_even(b.y())));
    }
    // min_x starts at 2000, so start is set only by a point left of x = 2000; on ties the first
    // such point is kept.
    for (int i = 1; i <= 25; ++i) {
        for (const QPoint& pt : {band.B[i], band.A[i]}) {
            if (pt.x() < band.min_x) band.min_x = pt.x(), band.start = pt;
            if (pt.x() > band.max_x) band.max_x = pt.x();
        }
    }
    return band;
}

// Each side segment's colour depends on whether it runs rightwards, with A and B taking opposite
// colours for the same direction, as do the two end caps.
void draw_sampling_band(PhotoCanvas& photo, const SamplingBand& band) {
    auto seg = [&](QPoint a, QPoint b, QRgb c) { photo.line(a.x(), a.y(), b.x(), b.y(), c); };
    for (int i = 1; i <= 24; ++i) {
        seg(band.B[i], band.B[i + 1], band.B[i].x() < band.B[i + 1].x() ? colour::blue : colour::red);
        seg(band.A[i], band.A[i + 1], band.A[i].x() < band.A[i + 1].x() ? colour::red : colour::blue);
    }
    seg(band.B[25], band.A[25], band.B[25].x() < band.A[25].x() ? colour::blue : colour::red);
    seg(band.B[1], band.A[1], band.B[1].x() < band.A[1].x() ? colour::red : colour::blue);
}

// coef holds a 4 by 3 table column after column, so class index i reads R at i, G at 4 + i and B
// at 8 + i; cls must be 1 to 4.
double ClassScores::score(int cls, double r, double g, double b) const {
    const int i = cls - 1;
    return constant[i] + r * coef[i] + g * coef[4 + i] + b * coef[8 + i];
}

ClassScores discriminate(const ShadeSamples& samples, Long class_count) {
    ClassScores cs;
    // Clamping keeps the class count within the four constants and coefficient rows that the
    // arrays hold.
    cs.count = std::clamp<Long>(class_count, 1, 4);
    N_DISCRIM(samples.table.data(), &samples.sample_count, cs.constant.data(), cs.coef.data(), &cs.count);
    return cs;
}

// A zigzag scan: down a column from blue until red, one column right, up until blue, and so on;
// row 0 counts as blue and rows past the bottom as red.
int classify_band(const PhotoCanvas& photo, QImage& mask, const SamplingBand& band, const ShadeMeans& means,
                  const ClassScores& scores) {
    int b = std::max(band.start.y(), 1);
    int c = std::max(band.start.x() + 1, 1);
    const int right = std::min(band.max_x, photo.width());
    const int bottom = photo.height();
    int direction = 1;
    bool on_blue_side = true;
    // Highlight threshold: light mean intensity plus two deviations, e.g. a mean of (200, 190,
    // 180) with deviation 10 gives 210.
    const double limit = (means.light[0] + means.light[1] + means.light[2]) / 3.0 + 2.0 * means.light_sd;
    int classified = 0;
    // Stops when the column reaches the band's rightmost x or the photo width, whichever is
    // smaller.
    while (c < right) {
        // Rows beyond the picture read as the band's edges.
        const bool below = b > bottom - 1;
        const QRgb shown = b >= 1 && !below ? photo.shown(c, b) : 0;
        if (b < 1 || (!below && same_rgb(shown, colour::blue))) {
            if (!on_blue_side) ++c;
            on_blue_side = true, direction = 1, ++b;
        } else if (below || same_rgb(shown, colour::red)) {
            if (on_blue_side) ++c;
            on_blue_side = false, direction = -1, --b;
        } else {
            const double R = qRed(shown), G = qGreen(shown), B = qBlue(shown);
            QRgb out;
            if ((R + G + B) / 3.0 > limit) {
                out = colour::highlight;
            } else {
                // When no class scores above -1e10, win stays 0 and the mask pixel keeps its
                // colour.
                double best = -1e10;
                int win = 0;
                for (int i = 1; i <= scores.count; ++i) {
                    const double sc = scores.score(i, R, G, B);
                    if (sc > best) best = sc, win = i;
                }
                out = win == 1 ? colour::dark_class : win == 2 ? colour::light_class : mask.pixel(c, b);
            }
            if (raster::inside(mask, c, b)) mask.setPixel(c, b, out);
            ++classified;
            b += direction;
        }
    }
    return classified;
}

}  // namespace tavrin::workbench
