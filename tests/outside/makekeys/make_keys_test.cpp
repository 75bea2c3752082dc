/*
 * Tests for the key-point tool. An extract grid is written as PGM bytes, read back into a gray
 * image and searched with find_sift_keys. The keys are then written as a key file and parsed back
 * by the pattern side, with exact values and the line layout checked. Other tests run the tool as
 * a program in a work folder, both directly through make_key_points and through
 * save_extract_files. Those runs must replace a stale key file on success and remove it on
 * failure.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include <numbers>
#include <sstream>
#include "outside/makekeys/gray_image.h"
#include "outside/makekeys/key_file_writer.h"
#include "outside/makekeys/sift_keys.h"
#include "pattern/extract_bytes.h"
#include "pattern/extract_file_saver.h"
#include "shared/shared_state.h"
#include "support/scripted_ui_port.h"
#include "pattern/key_file.h"
#include "pattern/key_point_generator.h"

namespace {

using namespace tavrin;
using namespace tavrin::makekeys;

// A light extract with dark round spots of several sizes, values in 1..254.
Grid<double> spotted_extract() {
    // The loops index the grid from 1 to 256, on a flat background of 200.
    Grid<double> g(256, 256, 200.0);
    // Each entry is {row, col, sigma} of a Gaussian dip 150 deep; at the centre of {40, 50, 6} the
    // value falls from 200 to 50.
    const double spots[][3] = {{40, 50, 6},  {60, 180, 9},  {100, 110, 5}, {150, 40, 8},  {170, 200, 7},
                               {210, 90, 10}, {120, 230, 4}, {230, 160, 6}, {80, 20, 5},   {30, 130, 7}};
    for (int r = 1; r <= 256; ++r)
        for (int c = 1; c <= 256; ++c)
            for (const auto& s : spots) {
                const double d2 = (r - s[0]) * (r - s[0]) + (c - s[1]) * (c - s[1]);
                // Dips add up where spots overlap, so a value can fall below 1; the clamp after
                // the loops brings it back into range.
                g(r, c) -= 150.0 * std::exp(-d2 / (2 * s[2] * s[2]));
            }
    for (double& v : g) v = std::clamp(v, 1.0, 254.0);
    return g;
}

GrayImage image_of(const Grid<double>& g) {
    // The grid goes through PGM bytes so that the test reads it with the same parser as the
    // program. A parse failure is only reported, and the image is then returned as it stands.
    const auto bytes = pgm_bytes(g);
    GrayImage image;
    std::string error;
    EXPECT_TRUE(parse_pgm(std::string(bytes.begin(), bytes.end()), image, error)) << error;
    return image;
}

TEST(MakeKeys, KeyFileWrittenAndParsedBack) {
    const GrayImage image = image_of(spotted_extract());
    ASSERT_EQ(image.width, 256);
    const auto keys = find_sift_keys(image);
    ASSERT_GT(keys.size(), 0u);
    std::ostringstream out;
    write_key_file(out, keys);
    const std::string text = out.str();

    KeyFile file;
    QString error;
    ASSERT_TRUE(parse_key_file(text, file, error)) << error.toStdString();
    // declared_count is the number on the count line, while the parsed keys stop at kMaxKeyPoints.
    ASSERT_EQ(file.declared_count, Long(keys.size()));
    ASSERT_EQ(file.keys.size(), std::min<size_t>(keys.size(), kMaxKeyPoints));
    for (size_t k = 0; k < file.keys.size(); ++k) {
        const KeyPoint& p = file.keys[k];
        // Exact equality on doubles: the written text must carry each value without loss.
        EXPECT_EQ(p.location[0], keys[k].row);
        EXPECT_EQ(p.location[1], keys[k].col);
        EXPECT_EQ(p.location[2], keys[k].scale);
        EXPECT_EQ(p.location[3], keys[k].orientation);
        EXPECT_GE(p.location[0], 0.0);
        EXPECT_LT(p.location[0], 256.0);
        EXPECT_GE(p.location[1], 0.0);
        EXPECT_LT(p.location[1], 256.0);
        for (int d = 0; d < kKeyDescriptorLength; ++d) ASSERT_EQ(p.descriptor[size_t(d)], keys[k].descriptor[size_t(d)]);
    }
    // Layout: count line, then 8 CR LF lines per key point, descriptor lines of 20 and 8.
    std::istringstream lines(text);
    std::string line;
    int n_lines = 0;
    while (std::getline(lines, line)) {
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\r');
        line.pop_back();
        const int pos = (n_lines - 1) % 8;
        const size_t items = split_on_spaces(line).size();
        if (n_lines == 0) EXPECT_EQ(line, std::to_string(keys.size()) + " 128");
        else if (pos == 0) EXPECT_EQ(items, 4u);
        else EXPECT_EQ(items, pos == 7 ? 8u : 20u);
        ++n_lines;
    }
    EXPECT_EQ(n_lines, 1 + 8 * int(keys.size()));
}

// Wavy dark stripes about 20 pixels apart, the coat moved by (down, right) pixels.
Grid<double> striped_extract(double down, double right) {
    constexpr double pi = std::numbers::pi;
    Grid<double> g(256, 256);
    for (int r = 1; r <= 256; ++r)
        for (int c = 1; c <= 256; ++c) {
            // Pixel (r, c) shows what the unmoved coat has at (r - down, c - right), so the
            // pattern moves down and right.
            const double u = r - down, v = c - right;
            const double phase = 2 * pi * v / 20 + 2.0 * std::sin(2 * pi * u / 90) + 1.5 * std::sin(2 * pi * (u + v) / 130);
            // Through tanh(3 sin) the stripes come out near-square, with values between about 60
            // and 200.
            g(r, c) = 130 - 70 * std::tanh(3 * std::sin(phase));
        }
    return g;
}

// Stripes are edges nearly everywhere; their key points sit on the bends and must
// survive the edge test in numbers, and be found again when the coat moves.
TEST(MakeKeys, StripedCoatKeepsRepeatableKeyPoints) {
    const auto before = find_sift_keys(image_of(striped_extract(0, 0)));
    const auto after = find_sift_keys(image_of(striped_extract(4, -2)));
    int found_again = 0;
    for (const SiftKey& k : before)
        for (const SiftKey& m : after)
            if (std::hypot(m.row - k.row - 4, m.col - k.col + 2) < 1 && std::abs(std::log2(m.scale / k.scale)) < 0.2) {
                ++found_again;
                // Each before-key is counted once, even when several after-keys match it.
                break;
            }
    // 89 of 121 measured; the usual edge limit of 10 keeps no key point here at all.
    EXPECT_GE(found_again, 60);
}

TEST(MakeKeys, FlatImageHasNoKeys) {
    const GrayImage image = image_of(Grid<double>(256, 256, 128.0));
    EXPECT_TRUE(find_sift_keys(image).empty());
}

TEST(MakeKeys, PgmReaderRefusesOtherImages) {
    GrayImage image;
    std::string error;
    // The ASCII form P2 is refused, as is a P5 whose data is shorter than width × height.
    EXPECT_FALSE(parse_pgm("P2 2 2 255 ", image, error));
    EXPECT_FALSE(parse_pgm("P5 4 4 255 abc", image, error));  // 16 samples announced
    // The comment line after the magic is skipped, and the bytes 'a' and 'b' read as 97 and 98.
    EXPECT_TRUE(parse_pgm("P5\n# comment\n2 1\n255\nab", image, error)) << error;
    EXPECT_EQ(image.pixels, (std::vector<float>{97, 98}));
}

// The program as the extract saver runs it: from its own folder, in a work folder.
TEST(MakeKeys, ProgramRunReplacesStaleKeyFile) {
    tavrin::testing::ScriptedUiPort ui;
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString key_path = QDir(work.path()).filePath("anim.key");
    {
        QFile stale(key_path);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        // The stale file announces one key it does not hold, so the later read succeeds only if
        // the program rewrote the file.
        stale.write("1 128\r\nstale\r\n");
    }
    const KeyPointJob job{QStringLiteral(MAKEKEYS_DIR), work.path()};
    // An empty string means the run succeeded.
    ASSERT_EQ(make_key_points(job, pgm_bytes(spotted_extract()), ui), QString());
    KeyFile file;
    QString error;
    ASSERT_TRUE(read_key_file(key_path, file, error)) << error.toStdString();
    EXPECT_GT(file.keys.size(), 0u);
    // The image passed to the program is left in the work folder as anim.pgm.
    EXPECT_TRUE(QFile::exists(QDir(work.path()).filePath("anim.pgm")));
}

TEST(MakeKeys, FailedRunLeavesNoKeyFile) {
    tavrin::testing::ScriptedUiPort ui;
    QTemporaryDir work;
    const QString key_path = QDir(work.path()).filePath("anim.key");
    const auto write_stale = [&] {
        QFile stale(key_path);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("0 128\r\n");
    };
    write_stale();
    // A header cut off after the width makes the program exit with code 1.
    const std::vector<Byte> not_an_image = {'P', '5', ' ', '9'};
    const QString error = make_key_points({QStringLiteral(MAKEKEYS_DIR), work.path()}, not_an_image, ui);
    EXPECT_TRUE(error.contains("exit code 1")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(key_path));

    write_stale();
    // The program folder is pointed at the work folder, where there is no program, so the error
    // names it missing.
    const QString missing = make_key_points({work.path(), work.path()}, pgm_bytes(spotted_extract()), ui);
    EXPECT_TRUE(missing.contains("missing")) << missing.toStdString();
    EXPECT_FALSE(QFile::exists(key_path));
}

// Saving an extract with the key-point letter files the new key points under the cell
// and replaces the cell's old key file.
TEST(MakeKeys, SavedExtractFilesItsKeyPoints) {
    QTemporaryDir temp;
    const QString data = temp.path() + "/";
    auto state = std::make_unique<SharedState>();
    state->folders.data_folder = data;
    // The key-point letter makes the saver also run the tool on fft_input.
    state->algy_letters.compsift = "S";
    state->fft_input = spotted_extract();
    ASSERT_TRUE(QDir().mkpath(data + "SiftLib"));
    {
        QFile old(data + "SiftLib/FROG_0001HD");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("0 128\r\n");
    }
    ExtractFileJob job;
    job.cell = "FROG_0001HD";
    job.key_points = {QStringLiteral(MAKEKEYS_DIR), temp.path()};
    tavrin::testing::ScriptedUiPort ui;
    ASSERT_EQ(save_extract_files(*state, job, ui), SaveOutcome::Saved);
    EXPECT_TRUE(ui.boxes.empty());
    // The work folder is the data folder here, and the key file is moved from it under SiftLib
    // with the cell's name.
    EXPECT_FALSE(QFile::exists(data + "anim.key"));
    KeyFile file;
    QString error;
    ASSERT_TRUE(read_key_file(data + "SiftLib/FROG_0001HD", file, error)) << error.toStdString();
    EXPECT_GT(file.keys.size(), 0u);
}

}  // namespace
