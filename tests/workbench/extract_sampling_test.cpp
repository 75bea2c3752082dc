// Extract sampling over given model positions, and the OK fields.
#include <gtest/gtest.h>

#include <cstdint>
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

// 64-bit FNV-1a over bytes: a grid's digest is that of its elements' bytes in order.
std::uint64_t fnv1a(std::uint64_t h, const void* data, std::size_t n) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}
constexpr std::uint64_t kFnvStart = 14695981039346656037ull;

template <class T>
std::uint64_t digest(const Grid<T>& g) {
    return fnv1a(kFnvStart, g.data(), g.size() * sizeof(T));
}

std::uint64_t digest(const QImage& image) {
    std::uint64_t h = kFnvStart;
    for (int y = 0; y < image.height(); ++y)
        h = fnv1a(h, image.constScanLine(y), std::size_t(image.width()) * std::size_t(image.depth()) / 8);
    return h;
}

// What sample_extract gave when the library was asked for one view ray (one whole
// body) per cell, before all of an extract's rays came from one call: the figures of
// that version, to the bit.
struct ExtractFigures {
    int masked;
    double centre_view_angle;
    std::uint64_t values;
    std::uint64_t rgb[3];
    std::uint64_t mask;
    std::uint64_t picture_cell;
};

// The extract asks the library for all its rays in one call, which builds the body once
// and shares each row's cross-section; the grids must come out exactly as they did with
// one find_ray per cell. Back and flank view, a twisted, tapering body, a region
// reaching round to the far side (masked cells), and more columns than rows.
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
    const struct {
        const char* view;
        Pose pose;
        ExtractFigures one_ray_per_cell;
    } views[] = {
        {"back", back, {3693, 0x1.85161124415a5p+3, 0xaf7b13b09a5e97e9ull,
          {0xb800ecd3720f064eull, 0x0c4f5dcf2351ebd5ull, 0x1ac5b81d7c89e226ull}, 0x78c7a6788ae37513ull,
          0xdbf8ad72e125f363ull}},
        {"flank", flank, {9227, 0x1.3e9e21a32df7dp+6, 0xba75e19022444efeull,
          {0x78bb5f0c20d3abe5ull, 0x93e35e106b683fa2ull, 0x632f4db23843abf5ull}, 0x93e2b7372d3ebfe7ull,
          0xf2b3ee2e80bd0ad9ull}},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.view);
        ModelState st = make_body_state();
        morphan::FitRecord rec = truth_record(st, v.pose);
        rec.params[morphan::ParamLayout::of(st).start[3]] = 0.3;  // twist at the tail end
        morphan::store_fit_record(st, rec);
        const double corners[8] = {g.y0, g.t0, g.y0, g.t1, g.y1, g.t0, g.y1, g.t1};
        get_sampling_positions(&st, &ms, g.rows, g.cols, corners, sc.positions.data());

        ExtractSources at_once = sc.sources();
        at_once.normals = [&](const std::vector<double>& y_theta) { return view_normals(st, ms, y_theta); };
        Extract ex;
        const ExtractResult r = sample_extract(g, at_once, ex);
        const ExtractFigures& want = v.one_ray_per_cell;
        EXPECT_EQ(r.masked, want.masked);
        EXPECT_EQ(std::memcmp(&r.centre_view_angle, &want.centre_view_angle, sizeof(double)), 0)
            << r.centre_view_angle << " " << want.centre_view_angle;
        EXPECT_EQ(digest(ex.values), want.values);
        for (int p = 0; p < 3; ++p) EXPECT_EQ(digest(ex.rgb[p]), want.rgb[p]) << p;
        EXPECT_EQ(digest(ex.mask), want.mask);
        EXPECT_EQ(digest(r.picture_cell), want.picture_cell);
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
