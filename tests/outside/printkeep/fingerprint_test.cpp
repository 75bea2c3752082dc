/*
 * Writes fingerprints with save_fprint from a block image and reads them back with
 * read_fingerprint, checking the blocks, the 2 by 2 pooled means with masked blocks left out, and
 * each patch's count, mean and deviation. SetUp gives every test its own directory and image, and
 * TearDown deletes the directory. Other tests check that refused requests leave no file and that
 * damaged or missing files are refused with an error.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include "outside/printkeep/fingerprint.h"
#include "outside/printkeep/save_fprint.h"

namespace {

using namespace tavrin;
using namespace tavrin::printkeep;

// Patch (17, 17) is the last of 17 places each way; with 16 cells to a patch they span the 32
// pooled cells, as 17 + 16 - 1 = 32.
constexpr std::array<Long, 8> kParams = {64, 64, 17, 17, 16, 16, 2, 2};
constexpr double kZeros[6] = {0, 0, 0, 0, 0, 0};

// Zero-padded to kNameBytes and cut short if longer.
std::array<Byte, kNameBytes> buffer(const std::string& s) {
    std::array<Byte, kNameBytes> b{};
    std::memcpy(b.data(), s.data(), std::min<size_t>(s.size(), kNameBytes));
    return b;
}

class FingerprintFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("printkeep_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        image.assign(kImageBytes, 0);
        // Image rows are 256 bytes apart; only the first 64 bytes of the first 64 rows are set,
        // each to (7a + 3b) mod 64, so block (1, 1) holds 10.
        for (int a = 1; a <= 64; ++a)
            for (int b = 1; b <= 64; ++b) image[size_t(a - 1) * 256 + size_t(b - 1)] = Byte((a * 7 + b * 3) % 64);
        image[size_t(10 - 1) * 256 + size_t(20 - 1)] = 64;  // one masked block
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // save_fprint returns -1 on success and an error code otherwise.
    Long save(const std::string& path, const Long* params = kParams.data(), const double* tuning = kZeros) {
        const auto cell = buffer("FROG_0001HD");
        const auto p = buffer(path);
        return save_fprint(params, tuning, cell.data(), p.data(), image.data());
    }

    std::filesystem::path dir;
    std::vector<Byte> image;
};

TEST_F(FingerprintFile, RoundTripThroughWriterAndReader) {
    const std::string path = (dir / "FROG_0001HD").string();
    ASSERT_EQ(save(path), -1);
    // A 188-byte header, one byte per block, four per pooled cell and twelve per patch: 188 + 4096
    // + 4096 + 3468 = 11848 bytes.
    EXPECT_EQ(std::filesystem::file_size(path), 188u + 4096u + 32u * 32u * 4u + 17u * 17u * 12u);
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));

    Fingerprint fp;
    std::string error;
    ASSERT_TRUE(read_fingerprint(path, fp, error)) << error;
    EXPECT_EQ(fp.cell(), "FROG_0001HD");
    EXPECT_EQ(fp.header.params.grid_rows, 64);
    EXPECT_EQ(fp.header.params.pool_cols, 2);
    EXPECT_EQ(fp.header.pooled_rows, 32);
    EXPECT_EQ(fp.header.masked_blocks, 1);
    for (int a = 1; a <= 64; ++a)
        for (int b = 1; b <= 64; ++b) ASSERT_EQ(fp.block(a, b), image[size_t(a - 1) * 256 + size_t(b - 1)]);

    // Pooled cell (5, 10) holds the masked block (10, 20); its neighbour is a plain mean.
    EXPECT_EQ(fp.pooled_cell(5, 10), kMaskedPooled);
    // Blocks (1, 1), (1, 2), (2, 1), (2, 2) hold 10, 13, 17 and 20, a mean of 15.
    const float mean = (fp.block(1, 1) + fp.block(1, 2) + fp.block(2, 1) + fp.block(2, 2)) / 4.0f;
    EXPECT_FLOAT_EQ(fp.pooled_cell(1, 1), mean);

    // Patch (1, 1) covers pooled rows and columns 1..16 and so the masked cell.
    double sum = 0, sum2 = 0;
    int n = 0;
    for (int i = 1; i <= 16; ++i)
        for (int j = 1; j <= 16; ++j)
            if (float x = fp.pooled_cell(i, j); x != kMaskedPooled) {
                sum += x;
                sum2 += double(x) * x;
                ++n;
            }
    // One masked cell among the 16 by 16 leaves 255.
    EXPECT_EQ(fp.patch(1, 1).count, 255);
    EXPECT_EQ(n, 255);
    EXPECT_NEAR(fp.patch(1, 1).mean, sum / n, 1e-4);
    EXPECT_NEAR(fp.patch(1, 1).sd, std::sqrt(sum2 / n - (sum / n) * (sum / n)), 1e-3);
    EXPECT_EQ(fp.patch(17, 17).count, 256);
    EXPECT_EQ(fp.header.usable_patches, 17 * 17);
}

TEST_F(FingerprintFile, MostlyMaskedPatchIsUnusable) {
    // Blocks 1..32 each way pool into cells 1..16, all masked, which is the whole of patch (1, 1).
    for (int a = 1; a <= 32; ++a)
        for (int b = 1; b <= 32; ++b) image[size_t(a - 1) * 256 + size_t(b - 1)] = 64;
    const std::string path = (dir / "c").string();
    ASSERT_EQ(save(path), -1);
    Fingerprint fp;
    std::string error;
    ASSERT_TRUE(read_fingerprint(path, fp, error)) << error;
    EXPECT_EQ(fp.patch(1, 1).count, 0);  // every pooled cell of it masked
    EXPECT_EQ(fp.patch(17, 17).count, 256);
    EXPECT_LT(fp.header.usable_patches, 17 * 17);
}

TEST_F(FingerprintFile, RefusedRequestsWriteNothing) {
    const std::string path = (dir / "c").string();
    std::array<Long, 8> bad = kParams;
    bad[2] = 16;  // patch positions do not fit 32 pooled cells with patches of 16
    EXPECT_EQ(save(path, bad.data()), kBadParameters);
    const double bad_share[6] = {1.5, 0, 0, 0, 0, 0};
    EXPECT_EQ(save(path, kParams.data(), bad_share), kBadParameters);
    EXPECT_EQ(save(""), kBadName);
    // 65 lies past the masked value 64.
    image[0] = 65;
    EXPECT_EQ(save(path), kBadImage);
    image[0] = 0;
    EXPECT_EQ(save((dir / "missing" / "c").string()), kWriteFailed);
    // None of the refused calls left any file behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(FingerprintFile, ReaderRefusesDamagedFiles) {
    const std::string path = (dir / "c").string();
    ASSERT_EQ(save(path), -1);
    Fingerprint fp;
    std::string error;
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1);
    EXPECT_FALSE(read_fingerprint(path, fp, error));
    EXPECT_NE(error.find("expected"), std::string::npos) << error;
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        // Overwriting the first two bytes spoils the file's start, so the reader calls it not a
        // fingerprint.
        f.write("XX", 2);
    }
    EXPECT_FALSE(read_fingerprint(path, fp, error));
    EXPECT_NE(error.find("not a fingerprint"), std::string::npos) << error;
    EXPECT_FALSE(read_fingerprint((dir / "none").string(), fp, error));
}

}  // namespace
