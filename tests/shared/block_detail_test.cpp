#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include "shared/block_detail.h"

namespace tavrin {
namespace {

// The detail as its definition reads: each cell's local mean over its open neighbours,
// one cell at a time. The fast form must give the same bits, clip and deviation included.
double reference_detail(const std::vector<float>& values, const std::vector<unsigned char>& open, int rows, int cols,
                        std::vector<float>& out) {
    constexpr int R = 9;
    float kernel[2 * R + 1];
    for (int i = -R; i <= R; ++i) kernel[i + R] = float(std::exp(-0.5 * i * i / (kDetailSigma * kDetailSigma)));
    const size_t n = size_t(rows) * size_t(cols);
    std::vector<float> ts(n), tw(n), s(n), w(n);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            float a = 0, b = 0;
            for (int k = std::max(-R, -c); k <= std::min(R, cols - 1 - c); ++k) {
                const size_t at = size_t(r * cols + c + k);
                const float g = open[at] ? kernel[k + R] : 0.0f;
                a += g * values[at];
                b += g;
            }
            ts[size_t(r * cols + c)] = a;
            tw[size_t(r * cols + c)] = b;
        }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            float a = 0, b = 0;
            for (int k = std::max(-R, -r); k <= std::min(R, rows - 1 - r); ++k) {
                a += kernel[k + R] * ts[size_t((r + k) * cols + c)];
                b += kernel[k + R] * tw[size_t((r + k) * cols + c)];
            }
            s[size_t(r * cols + c)] = a;
            w[size_t(r * cols + c)] = b;
        }
    out.assign(n, 0.0f);
    double ss = 0;
    int count = 0;
    for (size_t k = 0; k < n; ++k) {
        out[k] = open[k] ? values[k] - s[k] / w[k] : 0.0f;
        ss += double(out[k]) * out[k];
        count += open[k] ? 1 : 0;
    }
    if (count == 0) return 0;
    double sd = std::sqrt(ss / count);
    if (sd < kFlatDetail) sd = 0;
    const float limit = float(kDetailClip * sd);
    for (float& v : out) v = std::clamp(v, -limit, limit);
    return sd;
}

TEST(BlockDetail, FastFormGivesTheBitsOfTheDefinition) {
    struct Case {
        int rows, cols;
        double masked;  // share of masked cells
    };
    // Grids narrower and shorter than the kernel, the comparators' 64 x 64, a
    // fingerprint's 128 x 96, widths past whole vectors of four and eight, nothing
    // masked, most masked, everything masked.
    const Case cases[] = {{1, 1, 0.0}, {3, 40, 0.2}, {40, 5, 0.5}, {64, 64, 0.1}, {128, 96, 0.3},
                          {17, 23, 0.9}, {20, 20, 1.0}, {30, 41, 0.0}, {9, 70, 0.05}};
    // Each form the processor can run, and the one block_detail chooses.
    using Form = double (*)(const float*, const unsigned char*, int, int, float*);
    std::vector<std::pair<const char*, Form>> forms{{"block_detail", block_detail}, {"four lanes", block_detail_lanes4}};
#ifdef TAVRIN_DETAIL_LANES8
    if (have_detail_lanes8())
        forms.emplace_back("eight lanes", [](const float* v, const unsigned char* o, int r, int c, float* out) {
            return block_detail_lanes8(v, o, r, c, out, kDetailSigma, kDetailClip, kFlatDetail);
        });
#endif
    std::mt19937 rng(7);
    for (const Case& t : cases) {
        const size_t n = size_t(t.rows) * size_t(t.cols);
        std::vector<float> values(n);
        std::vector<unsigned char> open(n);
        std::uniform_real_distribution<float> v(-40.0f, 250.0f), u(0.0f, 1.0f);
        for (size_t k = 0; k < n; ++k) {
            values[k] = v(rng);
            open[k] = u(rng) >= t.masked;
        }
        std::vector<float> expected;
        const double sd_expected = reference_detail(values, open, t.rows, t.cols, expected);
        for (const auto& [name, form] : forms) {
            std::vector<float> got(n);
            const double sd = form(values.data(), open.data(), t.rows, t.cols, got.data());
            EXPECT_EQ(sd, sd_expected) << name << ", " << t.rows << " x " << t.cols;
            // Bits, not values: a -0 for a +0 would be a different sum order.
            for (size_t k = 0; k < n; ++k)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(got[k]), std::bit_cast<std::uint32_t>(expected[k]))
                    << name << ", " << t.rows << " x " << t.cols << " cell " << k;
        }
    }
}

}  // namespace
}  // namespace tavrin
