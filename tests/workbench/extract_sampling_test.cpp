// Extract sampling over given model positions, and the OK fields.
#include <gtest/gtest.h>

#include <cstring>
#include "tests/outside/morphan/body_scene.h"
#include "workbench/core/body_model.h"
#include "workbench/core/colours.h"
#include "workbench/core/extract_outcome.h"
#include "workbench/core/extract_sampling.h"

namespace tavrin::workbench {
namespace {

// Sample (j, i) reads photo pixel (j, i), whose grey is 10 j + 40 i.
struct Scene {
    PhotoCanvas photo;
    QImage mask;
    std::vector<Long> positions = std::vector<Long>(2 * kPositionsSide * kPositionsSide, 0);
    Scene() {
        QImage img(20, 20, QImage::Format_RGB32);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const int g = std::min(255, 10 * x + 40 * y);
                img.setPixel(x, y, qRgb(g, g, g));
            }
        photo.reset(img);
        mask = img.copy();
        for (int i = 0; i <= 8; ++i)
            for (int j = 0; j <= 8; ++j) {
                positions[2 * (j + kPositionsSide * i)] = j;
                positions[2 * (j + kPositionsSide * i) + 1] = i;
            }
    }
    // Normals from a function of (y, theta); every cell faces the camera by default.
    ExtractSources sources(std::function<std::array<double, 3>(double, double)> n = {}) {
        if (!n) n = [](double, double) { return std::array<double, 3>{0, 0, -1}; };
        ExtractSources s{photo, mask, positions, {}};
        s.normals = [n](const std::vector<double>& y_theta) {
            std::vector<std::array<double, 3>> out;
            for (std::size_t k = 0; k + 1 < y_theta.size(); k += 2) out.push_back(n(y_theta[k], y_theta[k + 1]));
            return out;
        };
        return s;
    }
};

TEST(ExtractSampling, OversamplingAveragesEachCellsSamples) {
    Scene sc;
    Extract ex;
    ExtractGrid g{2, 2, 2, 0, 1, 0, 1};
    sample_extract(g, sc.sources(), ex);
    // Cell means 75, 95 (a = 2), 155 (b = 2), 175, stretched to 0 .. 255.
    EXPECT_DOUBLE_EQ(ex.values(1, 1), 0);
    EXPECT_DOUBLE_EQ(ex.values(2, 1), 51);
    EXPECT_DOUBLE_EQ(ex.values(1, 2), 204);
    EXPECT_DOUBLE_EQ(ex.values(2, 2), 255);
    EXPECT_EQ(ex.rgb[0](1, 1), 100);  // the cell's last sample (2, 2)
    EXPECT_FALSE(ex.has_mask);

    Extract one;
    ExtractGrid g1{2, 2, 1, 0, 1, 0, 1};
    sample_extract(g1, sc.sources(), one);
    EXPECT_EQ(one.rgb[0](2, 1), 60);  // its only sample (2, 1)
    EXPECT_DOUBLE_EQ(one.values(2, 1), 51);
}

TEST(ExtractSampling, CellsFacingAwayOrTooObliqueAreMaskedWithTheMeanGrey) {
    Scene sc;
    Extract ex;
    ExtractGrid g{2, 2, 1, 0, 1, 0, 1};
    // Around the body (theta) 0 faces away, 1 is seen at 60 degrees.
    auto normal = [](double, double th) {
        return th < 0.5 ? std::array<double, 3>{0, 0, 1} : std::array<double, 3>{std::sqrt(3.0), 0, -1};
    };
    auto src = sc.sources(normal);
    src.max_view_angle = 90;
    const ExtractResult r = sample_extract(g, src, ex);
    EXPECT_EQ(ex.mask(1, 1), -1);  // dz > 0, whatever the angle limit
    EXPECT_EQ(ex.mask(2, 1), 0);
    EXPECT_TRUE(ex.has_mask);
    EXPECT_EQ(r.masked, 2);
    EXPECT_NEAR(r.centre_view_angle, 60.0, 1e-3);
    const double mean = (ex.values(2, 1) + ex.values(2, 2)) / 2;
    EXPECT_DOUBLE_EQ(ex.values(1, 2), mean);
    EXPECT_EQ(ex.rgb[1](1, 1), Integer(std::lrint(mean)));
    EXPECT_TRUE(same_rgb(r.picture_cell.pixel(256, 1), colour::highlight));

    src.max_view_angle = 59;
    Extract ex2;
    sample_extract(g, src, ex2);
    EXPECT_EQ(ex2.mask(2, 1), -1);  // 60 degrees is beyond 59
}

TEST(ExtractSampling, HighlightInTheClassMaskMasksTheCell) {
    Scene sc;
    sc.mask.setPixel(2, 1, colour::highlight);
    Extract ex;
    auto src = sc.sources();
    ExtractGrid g{2, 2, 1, 0, 1, 0, 1};
    sample_extract(g, src, ex);
    EXPECT_EQ(ex.mask(2, 1), 0);  // without do_highlight the class mask is not read
    src.do_highlight = true;
    sample_extract(g, src, ex);
    EXPECT_EQ(ex.mask(2, 1), -1);
}

template <class T>
bool same_bits(const Grid<T>& x, const Grid<T>& y) {
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(T)) == 0;
}

// The extract asks the library for all its rays in one call, which builds the body once
// and shares each row's cross-section; the grids must come out exactly as they did with
// one find_ray (one whole body) per cell. Back and flank view, a twisted, tapering body,
// a region reaching round to the far side (masked cells), and more columns than rows.
TEST(ExtractSampling, OneLibraryCallGivesTheExtractOfOneCallPerCell) {
    using namespace tavrin::testing;
    QImage img(1000, 650, QImage::Format_RGB32);
    unsigned seed = 7;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            img.setPixel(x, y, qRgb((seed >> 8) & 255, (seed >> 16) & 255, (x + 3 * y) & 255));
        }
    Scene sc;
    sc.photo.reset(img);
    sc.mask = img;
    ModelSettings ms = default_settings();
    ms.oversampling = 2;
    const ExtractGrid g{96, 128, 2, 6, 94, deg(-110), deg(100)};
    Pose back;
    back.pitch = 0.2;
    back.heading = -0.4;
    back.bends = {-0.35, -0.15, 0.05, 0.2, 0.35};
    back.widths = {0.9, 1.1, 1.0, 0.8};
    Pose flank = back;
    flank.roll = kPi / 2;
    for (const Pose& pose : {back, flank}) {
        ModelState st = make_body_state();
        morphan::FitRecord rec = truth_record(st, pose);
        rec.params[morphan::ParamLayout::of(st).start[3]] = 0.3;  // twist at the tail end
        morphan::store_fit_record(st, rec);
        const double corners[8] = {g.y0, g.t0, g.y0, g.t1, g.y1, g.t0, g.y1, g.t1};
        get_sampling_positions(&st, &ms, g.rows, g.cols, corners, sc.positions.data());

        ExtractSources per_cell = sc.sources([&](double y, double th) {
            double ray[morphan::kViewRayCount];
            find_ray(&st, &ms, y, th, ray);
            return std::array<double, 3>{ray[8], ray[9], ray[10]};
        });
        ExtractSources at_once = per_cell;
        at_once.normals = [&](const std::vector<double>& y_theta) { return view_normals(st, ms, y_theta); };
        Extract one, all;
        const ExtractResult r1 = sample_extract(g, per_cell, one);
        const ExtractResult r2 = sample_extract(g, at_once, all);
        EXPECT_GT(r1.masked, 0);
        EXPECT_LT(r1.masked, g.rows * g.cols);
        EXPECT_TRUE(same_bits(one.values, all.values));
        for (int p = 0; p < 3; ++p) EXPECT_TRUE(same_bits(one.rgb[p], all.rgb[p])) << p;
        EXPECT_TRUE(same_bits(one.mask, all.mask));
        EXPECT_EQ(r1.masked, r2.masked);
        EXPECT_EQ(std::memcmp(&r1.centre_view_angle, &r2.centre_view_angle, sizeof(double)), 0);
        EXPECT_EQ(r1.picture_cell, r2.picture_cell);
    }
}

TEST(ExtractSampling, LimitsAreRefusedWithAMessage) {
    EXPECT_TRUE(check_extract_grid({256, 256, 2, 0, 1, 0, 1}).isEmpty());
    EXPECT_FALSE(check_extract_grid({256, 256, 3, 0, 1, 0, 1}).isEmpty());
    EXPECT_FALSE(check_extract_grid({0, 256, 1, 0, 1, 0, 1}).isEmpty());
    EXPECT_FALSE(parse_view_angle("abc"));
    EXPECT_DOUBLE_EQ(*parse_view_angle(" 65 "), 65);
}

TEST(AcceptFields, PercentMaskedOverTheWholeGridAndTheSide) {
    Extract ex;
    for (int k = 0; k < 1000; ++k) ex.mask(1 + k / 128, 1 + k % 128) = -1;
    AcceptInputs in;
    in.model_scale = 8;
    in.crop_magnification = 2;
    in.facing_right = true;
    in.cell_type = "dorsal";
    in.stored_tagged = true;
    const ExtractFields f = accept_fields(in, ex);
    EXPECT_NEAR(f.pcb, 1.5259, 1e-4);
    EXPECT_EQ(f.side, "M");
    EXPECT_EQ(f.facing, "R");
    EXPECT_DOUBLE_EQ(f.scale, 4);
    EXPECT_TRUE(f.tagged);  // a stored "tagged" stays
    in.cell_type = "lateral";
    in.facing_right = false;
    EXPECT_EQ(accept_fields(in, ex).side, "L");
    in.cell_type = "Lateral";
    EXPECT_EQ(accept_fields(in, ex).side, "M");
}

}  // namespace
}  // namespace tavrin::workbench
