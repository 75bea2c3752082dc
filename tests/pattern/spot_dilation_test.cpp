/*
 * Checks the spot dilation helpers: the radius that lets a given number of discs cover a share of
 * the 65,536-cell grid, the painting of discs around the first counted spots into a top and a
 * bottom image chosen by spot type, and the packing of such an image into 32-bit Longs and back.
 * Each case pins an offset, threshold or bit position with worked numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include "pattern/spot_dilation.h"
#include "shared/helpers/set_bit.h"

namespace {

using namespace tavrin;

TEST(DilationRadius, CoversTheProportionOfTheGrid) {
    struct Case {
        double proportion;
        int v;
        double radius;
    };
    // v discs of radius r cover v·π·r² cells, so r = sqrt(65536·p/(vπ)): 0.3 and 10 give about
    // 25.02, one disc over the whole grid gives 144.43, and a zero or negative proportion or count
    // gives 0.
    for (const Case& c : {Case{0.3, 10, std::sqrt(65536 * 0.3 / (10 * 3.14159265358979))}, Case{1.0, 1, 144.43},
                          Case{0.0, 10, 0}, Case{0.3, 0, 0}, Case{-0.2, 5, 0}}) {
        const double r = dilation_radius(c.proportion, c.v);
        EXPECT_NEAR(r, c.radius, 0.01) << c.proportion << " " << c.v;
        if (c.v > 0 && r > 0) {
            EXPECT_NEAR(c.v * 3.14159265358979 * r * r / 65536, c.proportion, 1e-9);
        }
    }
}

TEST(DilateSpots, TypesChooseTheImage) {
    SpotTable t;
    const float types[] = {1, 1.5f, 2, 2.5f, 3};
    for (float type : types) {
        const int k = ++t.spot_count;  // spot k lies at row 40 k
        t[k] = Spot{1, 40.0f * float(k), 50, type, 0};
    }
    const DilationImages img = dilate_spots(t, 5, 3.0);
    for (int k = 1; k <= 5; ++k) {
        const int x = 50 + 20, y = 40 * k + 20;  // disc centre in pixels
        // Type 2 lands in both images; a lower type goes only to top and a higher one only to
        // bottom, so 1.5 is top only and 2.5 bottom only.
        EXPECT_EQ(img.top(y, x), t[k].type <= 2 ? 1 : 0) << "type " << t[k].type;
        EXPECT_EQ(img.bot(y, x), t[k].type >= 2 ? 1 : 0) << "type " << t[k].type;
    }
}

TEST(DilateSpots, DiscOfTheRadiusAroundTheSpot) {
    SpotTable t;
    t[++t.spot_count] = Spot{1, 100.5f, 60, 1, 0};
    t[++t.spot_count] = Spot{1, 5, 5, 1, 0};  // disc cut by the image edge
    t[++t.spot_count] = Spot{1, 200, 200, 1, 0};  // hidden
    const double r = 10;
    const DilationImages img = dilate_spots(t, 2, r);
    int black = 0;
    for (int y = 1; y <= kDilationSide; ++y)
        for (int x = 1; x <= kDilationSide; ++x) {
            // Disc centres sit 20 pixels right of and below the spot: row 100.5, column 60 becomes
            // x 80, y 120.5; the third spot is beyond the two counted and draws nothing.
            const double d1 = std::hypot(x - 80.0, y - 120.5), d2 = std::hypot(x - 25.0, y - 25.0);
            EXPECT_EQ(img.top(y, x), (d1 <= r || d2 <= r) ? 1 : 0) << x << "," << y;
            black += img.top(y, x);
            EXPECT_EQ(img.bot(y, x), 0);
        }
    // Two whole discs of radius 10 cover about 628 cells; the tolerance absorbs the stepped disc
    // edges.
    EXPECT_NEAR(black, 2 * 3.14159 * r * r, 40);
    EXPECT_EQ(dilate_spots(t, 2, 0).top, DilationImage(kDilationSide, kDilationSide, 0));
}

TEST(BitMap, BitNumberingOfTheCorners) {
    DilationImage image(kDilationSide, kDilationSide, 0);
    image(1, 1) = 1;    // bit 0
    image(1, 32) = 1;   // bit 31, the sign bit of Long 1
    image(1, 33) = 1;   // bit 32, Long 2
    image(296, 296) = 1;  // bit 87,615, the sign bit of the last Long
    image(2, 1) = 1;    // bit 296 = Long 10, bit 8
    // Bits run row by row, index (y-1)·296 + (x-1), 32 to a Long with bit 0 lowest, so 296 × 296 =
    // 87,616 bits fill 2,738 Longs.
    const BitMap map = bit_map_of(image);
    EXPECT_EQ(map[0], Long(1u | 0x80000000u));
    EXPECT_EQ(map[0], INT32_MIN + 1);
    EXPECT_EQ(map[1], 1);
    EXPECT_EQ(map[9], 1 << 8);
    EXPECT_EQ(map[kBitMapLongs - 1], INT32_MIN);
    int set = 0;
    for (Long l : map) set += std::popcount(static_cast<std::uint32_t>(l));
    EXPECT_EQ(set, 5);
    EXPECT_EQ(image_of(map), image);
}

// The maps agree with the shared bit-array helper, bit for bit.
TEST(BitMap, MatchesSetBit) {
    DilationImage image(kDilationSide, kDilationSide, 0);
    BitMap want{};
    for (int y = 1; y <= kDilationSide; y += 7)
        for (int x = (y % 5) + 1; x <= kDilationSide; x += 3) {
            image(y, x) = 1;
            set_bit(want, std::int64_t(y - 1) * kDilationSide + (x - 1));
        }
    EXPECT_EQ(bit_map_of(image), want);
}

}  // namespace
