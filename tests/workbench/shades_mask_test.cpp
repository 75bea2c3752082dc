// Shade samples, their means, the sampling band and its classification scan, the
// bounded flood fill of the class mask.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include "workbench/core/colours.h"
#include "workbench/core/mask_painting.h"
#include "workbench/core/shade_sampling.h"

namespace tavrin::workbench {
namespace {

QImage filled(int w, int h, QRgb c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

TEST(ShadeSamples, ClassLimitsMarksAndRepeats) {
    PhotoCanvas photo;
    photo.reset(filled(50, 50, qRgb(100, 50, 20)));
    QImage mask = filled(50, 50, colour::white);
    ShadeSamples s;
    s.dark_count = 999;
    sample_shades_at(photo, mask, s, 10, 10, kDarkPattern, 1);
    EXPECT_EQ(s.dark_count, 1000);
    EXPECT_EQ(s.sample_count, 1);  // the limit stops the rest
    EXPECT_EQ(s.at(1, 2), 100);    // the colour read before the mark
    EXPECT_TRUE(same_rgb(mask.pixel(9, 9), colour::dark_sample));
    EXPECT_TRUE(same_rgb(photo.shown(9, 9), qRgb(255, 255, 20)));  // ORed with yellow
    EXPECT_TRUE(same_rgb(photo.persistent().pixel(9, 9), qRgb(100, 50, 20)));  // temporary drawing

    // Light samples mark; the same pixels are not sampled twice.
    sample_shades_at(photo, mask, s, 30, 30, kLightPattern, 1);
    EXPECT_EQ(s.light_count, 9);
    sample_shades_at(photo, mask, s, 30, 30, kLightPattern, 1);
    EXPECT_EQ(s.light_count, 9);
    // Erase colour: no limit, no mark.
    sample_shades_at(photo, mask, s, 20, 20, kEraseColour, 1);
    sample_shades_at(photo, mask, s, 20, 20, kEraseColour, 1);
    EXPECT_EQ(s.sample_count, 1 + 9 + 18);
    EXPECT_TRUE(same_rgb(mask.pixel(20, 20), colour::white));
}

TEST(ShadeSamples, MeansAndTheLightDeviation) {
    ShadeSamples s;
    auto add = [&](int cls, double r, double g, double b) {
        const int row = ++s.sample_count;
        s.at(row, 1) = cls, s.at(row, 2) = r, s.at(row, 3) = g, s.at(row, 4) = b;
        if (cls == 1) ++s.dark_count;
        if (cls == 2) ++s.light_count;
    };
    add(1, 10, 20, 31);
    add(1, 11, 20, 30);
    add(2, 200, 200, 200);
    add(2, 210, 210, 210);
    ShadeMeans m;
    m.light_sd = 7;  // left from before
    update_shade_means(s, m);
    EXPECT_EQ(m.dark[0], 10);  // 10.5 rounds to even
    EXPECT_EQ(m.dark[2], 30);  // 30.5 too
    EXPECT_EQ(m.light[0], 205);
    EXPECT_FLOAT_EQ(m.light_sd, 7);  // two light samples keep the old deviation
    add(2, 220, 220, 220);
    update_shade_means(s, m);
    EXPECT_NEAR(m.light_sd, 10.0, 1e-3);
    EXPECT_EQ(m.erase, (std::array<Long, 3>{255, 0, 255}));
}

struct BandScene {
    ModelState state;
    KnownPoints kp{};
    MidlineGeometry geo;
    MidlineSamples ms;
    BandScene() {
        std::memset(&state, 0, sizeof state);
        for (int r = 0; r < 25; ++r) state.profile[r].values[0] = state.profile[r].values[1] = 5;  // e = 0
        kp.midline.count = 2;
        kp.midline.x[0] = 100, kp.midline.y[0] = 200;
        kp.midline.x[1] = 500, kp.midline.y[1] = 200;
        place_pins_from_midline(kp, false, 8, geo);
        ms = sample_midline(kp, geo, midline_fractions(false).f[0]);
    }
};

TEST(SamplingBand, StraightMidlineGivesAnEvenBand) {
    BandScene sc;
    EXPECT_TRUE(sc.ms.facing_right);
    EXPECT_NEAR(sc.ms.s[25].x(), 500, 1e-9);  // the nose end
    const SamplingBand band = layout_sampling_band(sc.state, sc.kp, sc.ms, 15, 15);
    const double d = 0.06 * band.line_length;
    for (int i = 1; i <= 25; ++i) {
        EXPECT_NEAR(band.A[i].y(), 200 + d, 0.5) << i;
        EXPECT_NEAR(band.B[i].y(), 200 - d, 0.5) << i;
    }
    EXPECT_EQ(band.min_x, band.B[1].x());
    EXPECT_EQ(band.start, band.B[1]);
}

TEST(SamplingBand, ScanClassifiesOnlyBetweenTheLines) {
    BandScene sc;
    PhotoCanvas photo;
    photo.reset(filled(600, 400, qRgb(90, 90, 90)));
    QImage mask = filled(600, 400, colour::white);
    const SamplingBand band = layout_sampling_band(sc.state, sc.kp, sc.ms, 15, 15);
    draw_sampling_band(photo, band);
    ShadeMeans means;
    means.light = {200, 200, 200};
    ClassScores scores;  // class 1 always wins
    scores.constant = {1, 0, 0, 0};
    const int n = classify_band(photo, mask, band, means, scores);
    EXPECT_GT(n, 0);
    const int x = 300, top = band.B[12].y(), bottom = band.A[12].y();
    EXPECT_TRUE(same_rgb(mask.pixel(x, 200), colour::dark_class));
    EXPECT_TRUE(same_rgb(mask.pixel(x, top + 1), colour::dark_class));
    EXPECT_TRUE(same_rgb(mask.pixel(x, top), colour::white));  // the line itself
    EXPECT_TRUE(same_rgb(mask.pixel(x, bottom), colour::white));
    EXPECT_TRUE(same_rgb(mask.pixel(x, top - 5), colour::white));
    EXPECT_TRUE(same_rgb(mask.pixel(band.start.x(), 200), colour::white));     // first column left out
    EXPECT_TRUE(same_rgb(mask.pixel(band.max_x, 200), colour::white));         // last column too
    EXPECT_TRUE(same_rgb(mask.pixel(band.max_x - 1, 200), colour::dark_class));
    // A pixel brighter than the light mean by two deviations is a highlight.
    photo.plot_persistent(300, 200, qRgb(250, 250, 250));
    classify_band(photo, mask, band, means, scores);
    EXPECT_TRUE(same_rgb(mask.pixel(300, 200), colour::highlight));
}

TEST(MaskFill, ClosedRegionStopsAtItsBoundary) {
    QImage mask = filled(60, 60, colour::white);
    PhotoCanvas photo;
    photo.reset(filled(60, 60, colour::white));
    for (int k = 10; k <= 20; ++k)
        for (QPoint p : {QPoint(k, 10), QPoint(k, 20), QPoint(10, k), QPoint(20, k)}) mask.setPixel(p, colour::dark_class);
    fill_dark(mask, photo, 15, 15, qRgb(1, 2, 3));
    int dark = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) dark += same_rgb(mask.pixel(x, y), colour::dark_class);
    EXPECT_EQ(dark, 11 * 11);
    EXPECT_TRUE(same_rgb(photo.persistent().pixel(15, 15), qRgb(1, 2, 3)));
    EXPECT_TRUE(same_rgb(photo.persistent().pixel(25, 25), colour::white));
}

int count_dark(const QImage& mask) {
    int dark = 0;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) dark += same_rgb(mask.pixel(x, y), colour::dark_class);
    return dark;
}

TEST(MaskFill, OpenRegionStopsAfterAThousandPixels) {
    QImage mask = filled(1200, 1200, colour::white);
    PhotoCanvas photo;
    photo.reset(mask);
    // Starting on a dark pixel: it stays, and the fill still spreads (depth first, up
    // and to the left).
    mask.setPixel(1100, 1100, colour::dark_class);
    fill_dark(mask, photo, 1100, 1100, colour::black);
    EXPECT_EQ(count_dark(mask), 1 + 1000);
    EXPECT_TRUE(same_rgb(mask.pixel(100, 100), colour::dark_class));
}

TEST(MaskFill, PointsOffTheMaskUseUpTheLimit) {
    QImage mask = filled(30, 30, colour::white);
    PhotoCanvas photo;
    photo.reset(mask);
    // Up and to the left runs off the mask after ten pixels; the visits out there
    // cannot set anything and end the fill.
    const int visits = fill_dark(mask, photo, 10, 10, colour::black);
    EXPECT_EQ(visits, 1001);
    EXPECT_EQ(count_dark(mask), 10);
}

}  // namespace
}  // namespace tavrin::workbench
