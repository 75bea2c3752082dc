#pragma once
// Shade sampling and the class mask: samples of the dark pattern, the light pattern
// and the background taken with the mouse, their means, the band around the dorsal
// midline in which pixels are classified, and the classification itself (linear
// discriminant scores from the pixel classifier DISCRIM).
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <array>
#include <vector>
#include "midline_pins.h"
#include "outside/morphan/known_points.h"
#include "outside/morphan/model_state.h"
#include "photo_canvas.h"
#include "shared/numeric_types.h"

namespace tavrin::workbench {

enum ShadeClass { kDarkPattern = 1, kLightPattern = 2, kEraseColour = 3 };

struct ShadeSamples {
    static constexpr int kRows = 3000;
    static constexpr int kMaxPerClass = 1000;  // dark and light each
    // (1 To 3000, 1 To 4) column after column: class, R, G, B.
    std::vector<double> table = std::vector<double>(std::size_t(kRows) * 4, 0.0);
    Long sample_count = 0;
    Long dark_count = 0;
    Long light_count = 0;

    double& at(int row, int col) { return table[std::size_t(col - 1) * kRows + std::size_t(row - 1)]; }
    double at(int row, int col) const { return table[std::size_t(col - 1) * kRows + std::size_t(row - 1)]; }
    void clear();
};

struct ShadeMeans {
    std::array<Long, 3> dark{};   // R, G, B
    std::array<Long, 3> light{};
    std::array<Long, 3> erase{};
    Single light_sum = 0;
    Single light_sum_sq = 0;
    Single light_sd = 0;
};
QRgb mean_colour(const std::array<Long, 3>& m);

// Samples the (2 radius + 1)^2 pixels around (x, y) for class `cls`: pixels already
// marked in the class mask are passed over; dark and light samples are marked (ORed on
// the photo, set in the mask) and stop at 1000 per class; erase-colour samples are
// neither marked nor limited. A full table takes no more samples.
void sample_shades_at(PhotoCanvas& photo, QImage& mask, ShadeSamples& samples, double x, double y, int cls,
                      int radius);

// Means of the samples (rounded, halves to even); the light samples' intensity
// deviation once there are more than two of them (else it keeps its value).
void update_shade_means(const ShadeSamples& samples, ShadeMeans& means);

// 25 points along the midline from just before the first pin to just past the nose.
struct MidlineSamples {
    std::array<QPointF, 26> s{};  // 1 .. 25
    bool facing_right = false;
};
MidlineSamples sample_midline(const KnownPoints& kp, const MidlineGeometry& geo, double f1);

// The band in which pixels are classified: side A drawn from p = VScroll1, side B
// from q = VScroll2; lines in red and blue so that the scan meets blue above and red
// below in each column.
struct SamplingBand {
    std::array<QPoint, 26> A{}, B{};
    int min_x = 2000;
    int max_x = 0;
    QPoint start;
    double line_length = 0;  // sample_line_length
};
SamplingBand layout_sampling_band(const ModelState& state, const KnownPoints& kp, const MidlineSamples& ms, int p,
                                  int q);
void draw_sampling_band(PhotoCanvas& photo, const SamplingBand& band);

// The linear discriminant of the samples: score(i) = constant(i) + R coef(i,1) + ...
struct ClassScores {
    std::array<double, 4> constant{};
    std::array<double, 12> coef{};  // (1 To 4, 1 To 3) column after column
    Long count = 2;
    double score(int cls, double r, double g, double b) const;
};
ClassScores discriminate(const ShadeSamples& samples, Long class_count);

// Classifies every pixel strictly between the blue and the red band line of each
// column from band.start.x + 1 to band.max_x - 1 into the class mask: highlight when
// brighter than the light mean by two deviations, else the class of the highest score.
// Returns the number of pixels classified.
int classify_band(const PhotoCanvas& photo, QImage& mask, const SamplingBand& band, const ShadeMeans& means,
                  const ClassScores& scores);

}  // namespace tavrin::workbench
