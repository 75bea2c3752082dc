#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include "outside/printkeep/fingerprint.h"
#include "pattern/compnew_file.h"
#include "pattern/extract_bytes.h"
#include "pattern/extract_file_saver.h"
#include "pattern/extract_paths.h"
#include "pattern/seed_triangles.h"
#include "pattern/spot_dilation.h"
#include "shared/shared_state.h"
#include "support/disk_space/disk_space_limit.h"
#include "support/scripted_ui_port.h"

namespace {

using namespace tavrin;

class SaveExtract : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        data = temp.path() + "/";
        state = std::make_unique<SharedState>();
        state->folders.data_folder = data;
        Settings& s = state->settings;
        s.pattern = "white_stripe";
        s.show_n_spots = 40;
        s.dilate_proportion = 0.3f;
        s.library_name = "compnew\\";
        state->algy_letters.pairscan = "A";
        state->algy_letters.compnew_corr = "B";
        for (int r = 1; r <= 256; ++r)
            for (int c = 1; c <= 256; ++c) {
                state->fft_input(r, c) = 1 + (r * 3 + c) % 254;
                state->response_map(r, c) = Single((r + c * 5) % 255);
            }
        state->extract.mask(100, 100) = -1;
        SpotTable& t = state->spot_table;
        const float spots[][3] = {{70, 70, 1}, {70, 180, 2}, {180, 70, 3}, {180, 180, 1}};
        for (const auto& sp : spots) {
            const int k = ++t.spot_count;
            t[k] = Spot{Single(10 - k), sp[0], sp[1], sp[2], 0};
        }
        t[1].excluded = kSeedExcluded;
        place_seeds(t, 4, s.show_n_spots, 12, state->seed_sets);
        dilation = dilate_spots(t, 4, dilation_radius(s.dilate_proportion, 4));
        job.cell = "FROG_0001HD";
        job.counted_spots = 4;
        job.dilation = &dilation;
        job.key_points = {temp.path() + "/no-tools", temp.path()};
    }

    QStringList files() const {
        QStringList out;
        QDirIterator it(temp.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) out << QDir(temp.path()).relativeFilePath(it.next());
        out.sort();
        return out;
    }

    QTemporaryDir temp;
    QString data;
    std::unique_ptr<SharedState> state;
    DilationImages dilation;
    ExtractFileJob job;
    tavrin::testing::ScriptedUiPort ui;
};

TEST_F(SaveExtract, WritesTheFilesOfTheSetLetters) {
    ASSERT_TRUE(QDir(data).mkdir("raw"));
    const SpotTable before = state->spot_table;
    ASSERT_EQ(save_extract_files(*state, job, ui), SaveOutcome::Saved);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(files(), (QStringList{"compnew/FROG_0001HD", "oldlib/FROG_0001HD", "raw/FROG_0001HD.raw"}));

    QFile raw(data + "raw/FROG_0001HD.raw");
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray raw_bytes = raw.readAll();
    const auto want_raw = raw_extract_bytes(state->fft_input);
    EXPECT_EQ(raw_bytes, QByteArray(reinterpret_cast<const char*>(want_raw.data()), qsizetype(want_raw.size())));

    CompnewExtract compnew;
    QString error;
    ASSERT_TRUE(read_compnew_file(data + "compnew/FROG_0001HD", true, compnew, error)) << error.toStdString();
    SpotTable spots = before;
    EXPECT_EQ(compnew, build_compnew(block_means(state->fft_input, state->response_map, state->extract.mask, false),
                                     spots, 4, state->seed_sets, dilation, true));
    EXPECT_EQ(compnew.seeds.size(), 1u);
    EXPECT_EQ(compnew.block_mean(25, 25), 255);

    printkeep::Fingerprint fp;
    std::string fp_error;
    ASSERT_TRUE(printkeep::read_fingerprint((data + "oldlib/FROG_0001HD").toStdString(), fp, fp_error)) << fp_error;
    EXPECT_EQ(fp.cell(), "FROG_0001HD");
    const auto image = fingerprint_image(state->fft_input, state->response_map, state->extract.mask, false);
    EXPECT_EQ(fp.block(25, 25), 64);
    EXPECT_EQ(fp.block(3, 7), image[2 * 256 + 6]);

    EXPECT_EQ(state->spot_table[1].excluded, 0) << "seed flags end with their extract";
}

TEST_F(SaveExtract, DotPatternAndNoLetters) {
    state->settings.pattern = "dots";
    state->algy_letters.pairscan.clear();
    ASSERT_EQ(save_extract_files(*state, job, ui), SaveOutcome::Saved);
    CompnewExtract compnew;
    QString error;
    EXPECT_TRUE(read_compnew_file(data + "compnew/FROG_0001HD", false, compnew, error)) << error.toStdString();

    state->algy_letters = {};
    QFile::remove(data + "compnew/FROG_0001HD");
    ASSERT_EQ(save_extract_files(*state, job, ui), SaveOutcome::Saved);
    EXPECT_TRUE(files().isEmpty()) << "no letter and no raw folder: nothing is written";
}

TEST_F(SaveExtract, RefusesBeforeWritingAnything) {
    ASSERT_TRUE(QDir(data).mkdir("raw"));
    const QString long_folder = data + QString(80, u'd') + "/";
    ASSERT_TRUE(QDir().mkpath(long_folder + "raw"));
    struct Case {
        QString cell;
        QString library_name;
        int spot_count;
        QString data_folder;
        QString expect;
    };
    const std::vector<Case> cases = {
        {"../FROG", "", 4, data, "cannot be used as a file name"},
        {"a/b", "", 4, data, "cannot be used as a file name"},
        {"", "", 4, data, "no name"},
        {"FROG", "../elsewhere/", 4, data, "would lead out of the data folder"},
        {"FROG", "/etc/", 4, data, "would lead out of the data folder"},
        {"FROG", "", 101, data, "at most 100 can be saved"},
        {"FROG", "", 4, long_folder, "at most 80 bytes"},
    };
    for (const Case& c : cases) {
        ui.boxes.clear();
        job.cell = c.cell;
        state->settings.library_name = c.library_name;
        state->folders.data_folder = c.data_folder;
        state->spot_table.spot_count = std::max(4, c.spot_count);
        job.counted_spots = c.spot_count;
        EXPECT_EQ(save_extract_files(*state, job, ui), SaveOutcome::Refused) << c.expect.toStdString();
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_TRUE(ui.boxes[0].text.startsWith("extract not saved: ")) << ui.boxes[0].text.toStdString();
        EXPECT_TRUE(ui.boxes[0].text.contains(c.expect)) << ui.boxes[0].text.toStdString();
        EXPECT_TRUE(files().isEmpty()) << c.expect.toStdString();
    }
    EXPECT_EQ(ui.ends, 0);
}

TEST_F(SaveExtract, FingerprintWriterFailureEndsTheProgram) {
    ASSERT_TRUE(QDir().mkpath(data + "oldlib/FROG_0001HD"));  // a folder where the file should go
    EXPECT_THROW(save_extract_files(*state, job, ui), ProgramEnded);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "extract not saved, error 4: the fingerprint file " + fingerprint_path(data, job.cell) +
                                    " could not be written: Is a directory.");
    EXPECT_EQ(ui.boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(ui.ends, 1);
}

// A full disk (the temporary file of each write leads to /dev/full) is named as such,
// with the file that could not be written.
TEST_F(SaveExtract, FullDiskIsNamedWithTheFile) {
    struct Case {
        const char* what;
        QString path;
    };
    for (const Case& c : {Case{"compnew", compnew_file_path(data, "compnew\\", job.cell)},
                          Case{"fingerprint", fingerprint_path(data, job.cell)}}) {
        SetUp();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(c.path).absolutePath()));
        ASSERT_TRUE(QFile::link("/dev/full", c.path + ".part"));
        tavrin::testing::ScriptedUiPort full_ui;
        EXPECT_THROW(save_extract_files(*state, job, full_ui), ProgramEnded) << c.what;
        ASSERT_EQ(full_ui.boxes.size(), 1u) << c.what;
        const QString text = full_ui.boxes[0].text;
        EXPECT_TRUE(text.contains(c.path) && text.contains("No space left on device")) << text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(c.path)) << c.what;
    }
}

// A save that fails part-way (here a disk with room for part of one of the new files)
// leaves the cell's earlier files whole: none deleted, none replaced, nothing left over.
TEST_F(SaveExtract, FailedSaveKeepsTheOldFiles) {
    ASSERT_TRUE(QDir(data).mkdir("raw"));
    QTemporaryDir tools, work;
    {
        QFile make_keys(tools.path() + "/MakeKeys");  // writes its output file, anim.key
        ASSERT_TRUE(make_keys.open(QIODevice::WriteOnly));
        make_keys.write("#!/bin/sh\nprintf '0 128\\r\\n' > \"$2\"\n");
        make_keys.close();
        make_keys.setPermissions(make_keys.permissions() | QFileDevice::ExeOwner);
    }
    job.key_points = {tools.path(), work.path()};
    state->algy_letters.compsift = "S";
    ASSERT_EQ(save_extract_files(*state, job, ui), SaveOutcome::Saved);
    const QStringList names = files();
    ASSERT_EQ(names, (QStringList{"SiftLib/FROG_0001HD", "compnew/FROG_0001HD", "oldlib/FROG_0001HD",
                                  "raw/FROG_0001HD.raw"}));
    std::map<QString, QByteArray> old;
    for (const QString& name : names) {
        QFile f(data + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        old[name] = f.readAll();
    }
    for (int r = 1; r <= 256; ++r)
        for (int c = 1; c <= 256; ++c) state->fft_input(r, c) = 255 - state->fft_input(r, c);

    // Room for all new files written before the one named, and half of that one.
    struct Case {
        QString fails;
        qint64 room;
    };
    const qint64 raw = old["raw/FROG_0001HD.raw"].size(), compnew = old["compnew/FROG_0001HD"].size();
    for (const Case& c : {Case{"raw/FROG_0001HD.raw", raw / 2}, Case{"compnew/FROG_0001HD", raw + compnew / 2},
                          Case{"oldlib/FROG_0001HD", raw + compnew + old["oldlib/FROG_0001HD"].size() / 2}}) {
        tavrin::testing::ScriptedUiPort full_ui;
        {
            tavrin::testing::DiskSpaceLimit limit(data, c.room);
            EXPECT_THROW(save_extract_files(*state, job, full_ui), ProgramEnded) << c.fails.toStdString();
        }
        ASSERT_EQ(full_ui.boxes.size(), 1u);
        const QString text = full_ui.boxes[0].text;
        EXPECT_TRUE(text.contains(data + c.fails) && text.contains("No space left on device")) << text.toStdString();
        EXPECT_EQ(files(), names) << c.fails.toStdString();
        for (const auto& [name, bytes] : old) {
            QFile f(data + name);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_TRUE(f.readAll() == bytes) << name.toStdString() << " changed when " << c.fails.toStdString()
                                              << " failed";
        }
    }
}

TEST_F(SaveExtract, MissingKeyPointGeneratorEndsBeforeAnyKeyFileIsFiled) {
    state->algy_letters.compsift = "S";
    {
        QFile stale(data + "anim.key");
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("0 128\r\n");
    }
    EXPECT_THROW(save_extract_files(*state, job, ui), ProgramEnded);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.contains("missing")) << ui.boxes[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(data + "anim.key"));
    EXPECT_FALSE(QFile::exists(data + "SiftLib/FROG_0001HD"));
}

}  // namespace
