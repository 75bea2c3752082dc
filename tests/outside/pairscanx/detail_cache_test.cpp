#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include "outside/pairscanx/detail_cache.h"
#include "outside/pairscanx/fingerprint_loader.h"
#include "outside/printkeep/fingerprint.h"

namespace {

using namespace tavrin;
using namespace tavrin::pairscanx;

// The bytes of a fingerprint file of a 64 x 64 block image made from `seed`.
std::vector<Byte> fingerprint_bytes(int seed) {
    std::vector<Byte> image(printkeep::kImageBytes, 0);
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b)
            image[size_t(a * 256 + b)] =
                a < 4 && b < seed ? kMaskedBlock : Byte(31 + 20 * std::sin(0.2 * seed * a + 0.3 * b));
    const printkeep::FingerprintParams params{64, 64, 17, 17, 16, 16, 2, 2};
    const double tuning[6] = {};
    Byte cell[80] = {'C'};
    printkeep::Fingerprint fp;
    EXPECT_EQ(printkeep::make_fingerprint(params, tuning, cell, image.data(), fp), printkeep::kFingerprintSaved);
    return printkeep::encode_fingerprint(fp);
}

void write_in_place(const std::string& path, const std::vector<Byte>& bytes) {
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);  // no truncation: same file number
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

BlockSource direct(const std::string& path) {
    BlockSource s;
    std::string error;
    EXPECT_TRUE(load_fingerprint_blocks(path, s, error)) << error;
    return s;
}

BlockSource cached(const std::string& path) {
    BlockSource s;
    std::string error;
    EXPECT_TRUE(load_blocks_cached(path, s, error)) << error;
    return s;
}

void expect_same(const BlockSource& a, const BlockSource& b) {
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_EQ(a.cols, b.cols);
    EXPECT_EQ(a.pool_rows, b.pool_rows);
    EXPECT_EQ(a.pool_cols, b.pool_cols);
    EXPECT_EQ(a.blocks, b.blocks);
}

TEST(DetailCache, ACopyGivesWhatTheFingerprintGivesAndAChangedOneIsNotServedFromIt) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/CELL_HD";
    const auto first = fingerprint_bytes(3), second = fingerprint_bytes(7);
    ASSERT_EQ(first.size(), second.size());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(first.data()), std::streamsize(first.size()));
    const BlockSource a = direct(path);

    // Links where a copy or its temporary name (left by a run cut off) belongs, to a
    // file of someone else's: they are replaced, never written through.
    const std::string other = dir.path().toStdString() + "/other";
    std::ofstream(other) << "keep";
    auto kept = [&] {
        std::string text;
        std::ifstream(other) >> text;
        return text == "keep";
    };
    const std::string copy = detail_copy_path(path), temp = copy + "." + std::to_string(::getpid()) + ".part";
    const std::string folder = copy.substr(0, copy.rfind('/'));
    ASSERT_EQ(::mkdir(folder.substr(0, folder.rfind('/')).c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::symlink(other.c_str(), copy.c_str()), 0);
    ASSERT_EQ(::symlink(other.c_str(), temp.c_str()), 0);
    expect_same(cached(path), a);  // made
    EXPECT_TRUE(kept());
    struct stat made {};
    ASSERT_EQ(::lstat(copy.c_str(), &made), 0);
    EXPECT_TRUE(S_ISREG(made.st_mode));
    expect_same(cached(path), a);  // read back

    // Rewritten in place, the same size, its modification time put back: only the
    // change time tells, and that is enough.
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    write_in_place(path, second);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    const BlockSource b = direct(path);
    ASSERT_NE(a.blocks, b.blocks);
    expect_same(cached(path), b);
    expect_same(cached(path), b);

    // A copy cut short, or with codes that do not match its check, is made anew.
    for (const bool cut : {true, false}) {
        std::string bytes;
        {
            std::ifstream in(copy, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        ASSERT_GT(bytes.size(), 100u);
        if (cut)
            bytes.resize(bytes.size() - 88);
        else
            bytes.replace(bytes.size() - 88, 88, 88, '\0');
        std::ofstream(copy, std::ios::binary | std::ios::trunc) << bytes;
        expect_same(cached(path), b);
        expect_same(cached(path), b);
    }
    // A file that is not a fingerprint says why, as without copies.
    std::ofstream(path, std::ios::binary) << "not a fingerprint";
    BlockSource s;
    std::string error, error_direct;
    EXPECT_FALSE(load_blocks_cached(path, s, error));
    EXPECT_FALSE(load_fingerprint_blocks(path, s, error_direct));
    EXPECT_EQ(error, error_direct);
    EXPECT_FALSE(load_blocks_cached(dir.path().toStdString() + "/none", s, error));
}

}  // namespace
