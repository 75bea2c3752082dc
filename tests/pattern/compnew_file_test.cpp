/*
 * Checks the compact comparator file built from an extract. build_compnew gathers block means, the
 * spots within a given count, the seed sets that name only those spots, and one or two bit maps.
 * encode_compnew lays these out as bytes, and decode_compnew reads them back. One fixture feeds
 * every test: the golden tests spell out each expected byte, and the reader test damages the bytes
 * to reach each refusal. fingerprint_image and raw_extract_bytes are checked for their rounding
 * and layout.
 */
#include <gtest/gtest.h>

#include <cstring>
#include "pattern/compnew_file.h"
#include "pattern/extract_bytes.h"

namespace {

using namespace tavrin;

// Response 50.5 everywhere (rounds to 50), with block (1, 1) holding one 70 (mean
// 51.25 -> 51), block (1, 2) one 58 (mean 50.5 -> 50, halves to even) and the cell
// (5, 9) of block (2, 3) masked.
struct ExtractFixture {
    Grid<double> fft_input{256, 256, 120.4};
    Grid<Single> response{256, 256, 50.5f};
    Grid<Integer> mask{256, 256, 0};
    SpotTable spots;
    SeedSets seeds;
    DilationImages dilation;

    ExtractFixture() {
        response(1, 1) = 70;
        response(2, 7) = 58;
        mask(5, 9) = -1;
        fft_input(256, 256) = 130.5;  // block (64, 64): 15 * 120 + 130 -> 1930 / 16 = 120.625
        spots[1] = Spot{12.5f, 40.6f, 7.5f, 1.5f, 0};
        spots[2] = Spot{-3, 255.7f, 0.2f, 3, 0};
        spots[3] = Spot{9, 9, 9, 1, 0};  // hidden
        spots.spot_count = 3;
        seeds.sets[0] = {2, 1, 2};
        seeds.sets[1] = {1, 2, 3};  // names the hidden spot: left out
        seeds.seed_set_count = 2;
        // Maps hold one bit per cell, row after row, lowest bit first: top (1, 1) is bit 0 of the
        // first word, (296, 296) the top bit of the last, and bot (1, 33) bit 0 of the second.
        dilation.top(1, 1) = 1;
        dilation.top(296, 296) = 1;
        dilation.bot(1, 33) = 1;
    }
};

// Blocks are 1-based and laid out row after row, 64 to a row, so the masked block (2, 3) sits at
// (2 - 1) * 64 + (3 - 1) = 66 and reads 255.
std::vector<Byte> expected_block_means(Byte plain, Byte b11, Byte b12, Byte last) {
    std::vector<Byte> b(4096, plain);
    b[0] = b11;
    b[1] = b12;
    b[64 + 2] = 255;
    b[4095] = last;
    return b;
}

void append_long(std::vector<Byte>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(Byte(v >> (8 * i)));
}

// Gives one little-endian word per map long: a position named twice takes its last value, and
// unnamed positions stay 0.
std::vector<Byte> map_bytes(std::initializer_list<std::pair<int, std::uint32_t>> longs) {
    std::vector<Byte> out;
    for (int i = 0; i < kBitMapLongs; ++i) {
        std::uint32_t v = 0;
        for (auto [at, value] : longs)
            if (at == i) v = value;
        append_long(out, v);
    }
    return out;
}

TEST(CompnewFile, GoldenBytesOfAStripeExtract) {
    ExtractFixture f;
    // Only 2 spots are passed, so spot 3 is dropped, and so is the seed set that names it.
    const CompnewExtract e = build_compnew(block_means(f.fft_input, f.response, f.mask, false), f.spots, 2, f.seeds,
                                           f.dilation, is_two_map_pattern("white_stripe", false));
    std::vector<Byte> want = expected_block_means(50, 51, 50, 50);
    // The spot count, then each spot's score, row, column and type, rounded half to even and held
    // to 0..255 (12.5 -> 12, 255.7 -> 255, -3 -> 0), then the seed set count and the one set.
    want.insert(want.end(), {2, 12, 41, 8, 2, 0, 255, 0, 3, 1, 2, 1, 2});
    const auto top = map_bytes({{0, 1u}, {kBitMapLongs - 1, 0x80000000u}});
    const auto bot = map_bytes({{1, 1u}});
    want.insert(want.end(), top.begin(), top.end());
    want.insert(want.end(), bot.begin(), bot.end());
    const std::vector<Byte> got = encode_compnew(e);
    // 4096 block bytes, a spot count byte, four bytes per spot, a seed set count byte and three
    // bytes per set, then the two maps.
    ASSERT_EQ(got.size(), 4096u + 1 + 2 * 4 + 1 + 3 + 2 * 10952);
    EXPECT_EQ(got, want);
    EXPECT_EQ(f.spots[2].score, 0) << "a negative score is kept as 0 in the table";
    EXPECT_EQ(f.spots[2].row, 255.7f);
}

TEST(CompnewFile, GoldenBytesOfADotExtractFromTheGreyExtract) {
    ExtractFixture f;
    const CompnewExtract e = build_compnew(block_means(f.fft_input, f.response, f.mask, true), f.spots, 2, f.seeds,
                                           f.dilation, is_two_map_pattern("dots", false));
    // The grey form takes its block means from fft_input, and the mask still marks block (2, 3) as
    // 255.
    std::vector<Byte> want = expected_block_means(120, 120, 120, 121);
    // With one map, each spot loses its type byte, and only the top map follows.
    want.insert(want.end(), {2, 12, 41, 8, 0, 255, 0, 1, 2, 1, 2});
    const auto top = map_bytes({{0, 1u}, {kBitMapLongs - 1, 0x80000000u}});
    want.insert(want.end(), top.begin(), top.end());
    EXPECT_EQ(encode_compnew(e), want);
}

// Matching is case-sensitive, and a true second argument turns two maps off even for stripes.
TEST(CompnewFile, TwoMapsOnlyForStripesWithoutAllGreen) {
    EXPECT_TRUE(is_two_map_pattern("black_stripe", false));
    EXPECT_TRUE(is_two_map_pattern("white_stripe", false));
    EXPECT_FALSE(is_two_map_pattern("white_stripe", true));
    EXPECT_FALSE(is_two_map_pattern("dots", false));
    EXPECT_FALSE(is_two_map_pattern("Black_stripe", false));
}

TEST(CompnewFile, ReaderRoundTripAndDamage) {
    for (bool two_maps : {false, true}) {
        ExtractFixture f;
        const CompnewExtract e =
            build_compnew(block_means(f.fft_input, f.response, f.mask, false), f.spots, 2, f.seeds, f.dilation, two_maps);
        std::vector<Byte> bytes = encode_compnew(e);
        CompnewExtract back;
        QString error;
        ASSERT_TRUE(decode_compnew(bytes, two_maps, back, error)) << error.toStdString();
        EXPECT_EQ(back, e);
        EXPECT_EQ(back.block_mean(2, 3), 255);
        EXPECT_EQ(image_of(back.top_map), f.dilation.top);

        EXPECT_FALSE(decode_compnew(bytes, !two_maps, back, error)) << "read with the other pattern kind";
        bytes.push_back(0);
        EXPECT_FALSE(decode_compnew(bytes, two_maps, back, error));
        EXPECT_TRUE(error.contains("1 bytes more")) << error.toStdString();
        // The head ends before byte 4110, so 5000 bytes keep all of it and cut into the top map.
        bytes.resize(5000);
        EXPECT_FALSE(decode_compnew(bytes, two_maps, back, error));
        EXPECT_TRUE(error.contains("ends inside its top map")) << error.toStdString();
        // This is the seed set count byte, after the block bytes, the count byte and two spots of
        // 4 or 3 bytes; its check fires before the cut map is reached.
        bytes[4096 + 1 + 2 * (two_maps ? 4 : 3)] = 10;  // ten seed sets
        EXPECT_FALSE(decode_compnew(bytes, two_maps, back, error));
        EXPECT_TRUE(error.contains("10 seed sets")) << error.toStdString();
    }
}

TEST(CompnewFile, SpotCountsThatDoNotFit) {
    SpotTable t;
    t.spot_count = 101;
    // For this table of 101 spots, only the count 100 passes; 101, 102 and -1 are refused.
    EXPECT_TRUE(check_compnew_spots(t, 100).isEmpty());
    EXPECT_FALSE(check_compnew_spots(t, 101).isEmpty());
    EXPECT_FALSE(check_compnew_spots(t, 102).isEmpty());
    EXPECT_FALSE(check_compnew_spots(t, -1).isEmpty());
}

TEST(FingerprintImage, BlockSumsAndTheMaskedBlock) {
    ExtractFixture f;
    const auto img = fingerprint_image(f.fft_input, f.response, f.mask, false);
    ASSERT_EQ(img.size(), 65536u);
    EXPECT_EQ(img[0], 13);  // (70 + 15 * 50.5) / 64 = 12.93, less 0.4 rounds to 13
    EXPECT_EQ(img[1], 12);  // (58 + 15 * 50.5) / 64 = 12.74 -> 12.34 -> 12
    // Bytes sit at (block row - 1) * 256 + (block column - 1), and a masked block reads 64.
    EXPECT_EQ(img[256 + 2], 64);  // block (2, 3) masked
    EXPECT_EQ(img[64], 0) << "bytes beyond the 64 block columns stay 0";
    EXPECT_EQ(img[64 * 256], 0);
    const auto grey = fingerprint_image(f.fft_input, f.response, f.mask, true);
    EXPECT_EQ(grey[0], 30);  // 16 * 120.4 / 64 = 30.1 -> 29.7 -> 30
    Grid<double> top(256, 256, 254.0);
    // 16 * 254 / 64 = 63.5, less 0.4 is 63.1, which rounds to 63.
    EXPECT_EQ(fingerprint_image(top, f.response, Grid<Integer>(256, 256, 0), true)[0], 63);
}

TEST(RawExtract, RowOuterRoundedBytesAndPgmHeader) {
    Grid<double> g(256, 256, 1.0);
    g(1, 2) = 2.5;   // -> 2
    g(2, 1) = 3.5;   // -> 4
    g(256, 256) = 300;  // held to 255
    // Bytes go row after row, 256 to a row, rounded half to even and held at 255.
    const auto raw = raw_extract_bytes(g);
    ASSERT_EQ(raw.size(), 65536u);
    EXPECT_EQ(raw[1], 2);
    EXPECT_EQ(raw[256], 4);
    EXPECT_EQ(raw[65535], 255);
    const auto pgm = pgm_bytes(g);
    ASSERT_EQ(pgm.size(), 65536u + 15);
    EXPECT_EQ(std::string(pgm.begin(), pgm.begin() + 15), "P5 256 256 255 ");
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), pgm.begin() + 15));
}

}  // namespace
