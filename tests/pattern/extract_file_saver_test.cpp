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
#include "support/file_calls/file_call_log.h"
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

    // A first save of every file of the cell (raw, key points, compnew, fingerprint).
    void save_every_file() {
        ASSERT_TRUE(QDir(data).mkdir("raw"));
        {
            QFile make_keys(tools.path() + "/MakeKeys");  // writes its output file, anim.key, from its input
            ASSERT_TRUE(make_keys.open(QIODevice::WriteOnly));
            make_keys.write("#!/bin/sh\n{ printf '0 128\\r\\n'; cksum < \"$1\"; } > \"$2\"\n");
            make_keys.close();
            make_keys.setPermissions(make_keys.permissions() | QFileDevice::ExeOwner);
        }
        job.key_points = {tools.path(), work.path()};
        state->algy_letters.compsift = "S";
        ASSERT_EQ(save_extract_files(*state, job, ui), SaveOutcome::Saved);
        ASSERT_EQ(files(), (QStringList{"SiftLib/FROG_0001HD", "compnew/FROG_0001HD", "oldlib/FROG_0001HD",
                                        "raw/FROG_0001HD.raw"}));
    }

    // Another extract: every file of the next save differs from the last.
    void change_extract() {
        for (int r = 1; r <= 256; ++r)
            for (int c = 1; c <= 256; ++c) {
                state->fft_input(r, c) = 255 - state->fft_input(r, c);
                state->response_map(r, c) = 254 - state->response_map(r, c);
            }
    }

    std::map<QString, QByteArray> contents(const QStringList& names) const {
        std::map<QString, QByteArray> out;
        for (const QString& name : names) {
            QFile f(data + name);
            out[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
        }
        return out;
    }

    QTemporaryDir temp, tools, work;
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
    ASSERT_NO_FATAL_FAILURE(save_every_file());
    const QStringList names = files();
    const std::map<QString, QByteArray> old = contents(names);
    change_extract();

    // Room for all new files written before the one named, and half of that one.
    struct Case {
        QString fails;
        qint64 room;
    };
    const qint64 raw = old.at("raw/FROG_0001HD.raw").size(), compnew = old.at("compnew/FROG_0001HD").size();
    for (const Case& c : {Case{"raw/FROG_0001HD.raw", raw / 2}, Case{"compnew/FROG_0001HD", raw + compnew / 2},
                          Case{"oldlib/FROG_0001HD", raw + compnew + old.at("oldlib/FROG_0001HD").size() / 2}}) {
        tavrin::testing::ScriptedUiPort full_ui;
        {
            tavrin::testing::DiskSpaceLimit limit(data, c.room);
            EXPECT_THROW(save_extract_files(*state, job, full_ui), ProgramEnded) << c.fails.toStdString();
        }
        ASSERT_EQ(full_ui.boxes.size(), 1u);
        const QString text = full_ui.boxes[0].text;
        EXPECT_TRUE(text.contains(data + c.fails) && text.contains("No space left on device")) << text.toStdString();
        EXPECT_EQ(files(), names) << c.fails.toStdString();
        EXPECT_TRUE(contents(names) == old) << c.fails.toStdString() << ": the old files changed";
    }
}

// The new set goes to the disk before any of it is in place, and the folders after
// the last rename; only then does the caller mark the cell pending.
TEST_F(SaveExtract, NewSetSyncedBeforeItIsInPlaceAndFoldersAfter) {
    ASSERT_NO_FATAL_FAILURE(save_every_file());
    change_extract();
    tavrin::testing::FileCallLog log(data);
    ASSERT_EQ(save_extract_files(*state, job, ui), SaveOutcome::Saved);
    const QString sift = "SiftLib/FROG_0001HD", raw = "raw/FROG_0001HD.raw", compnew = "compnew/FROG_0001HD",
                  fp = "oldlib/FROG_0001HD";
    EXPECT_EQ(log.calls(),
              (QStringList{// MakeKeys's output, moved to its staging name
                           "rename " + QFileInfo(work.path()).canonicalFilePath() + "/anim.key " + sift + ".part",
                           // the fingerprint writer puts its file in place by itself
                           "sync " + fp + ".part", "rename " + fp + ".part " + fp,
                           "sync " + raw + ".part", "sync " + sift + ".part", "sync " + compnew + ".part",
                           "rename " + raw + ".part " + raw, "rename " + sift + ".part " + sift,
                           "rename " + compnew + ".part " + compnew, "sync SiftLib/", "sync compnew/",
                           "sync oldlib/", "sync raw/"}));
    EXPECT_EQ(files(), (QStringList{sift, compnew, fp, raw})) << "the old files kept meanwhile are gone";
}

// A rename that fails part way through putting the set in place brings back the old
// files of those already renamed (the fingerprint writer's own included): the cell
// keeps its whole old set, byte for byte, and nothing is left over.
TEST_F(SaveExtract, FailedRenamePartWayKeepsTheOldSet) {
    ASSERT_NO_FATAL_FAILURE(save_every_file());
    const QStringList every = files();
    for (const QString& name : every) {  // old files that no save could make again
        QFile f(data + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old " + name.toUtf8());
    }
    struct Case {
        QString fails;       // the file whose rename fails (renamed in this order: raw, SiftLib, compnew)
        QString not_before;  // a file the old set did not have, or empty
    };
    for (const Case& c : {Case{"raw/FROG_0001HD.raw", {}}, Case{"SiftLib/FROG_0001HD", {}},
                          Case{"compnew/FROG_0001HD", {}}, Case{"compnew/FROG_0001HD", "oldlib/FROG_0001HD"},
                          Case{"compnew/FROG_0001HD", "raw/FROG_0001HD.raw"}}) {
        if (!c.not_before.isEmpty()) {
            ASSERT_TRUE(QFile::remove(data + c.not_before));
        }
        const QStringList names = files();
        const std::map<QString, QByteArray> old = contents(names);
        tavrin::testing::ScriptedUiPort failing_ui;
        {
            tavrin::testing::FileCallLog log(data);
            log.fail_renames_of(c.fails + ".part", EIO);
            EXPECT_THROW(save_extract_files(*state, job, failing_ui), ProgramEnded) << c.fails.toStdString();
        }
        ASSERT_EQ(failing_ui.boxes.size(), 1u);
        const QString text = failing_ui.boxes[0].text;
        EXPECT_TRUE(text.contains(data + c.fails) && text.contains("Input/output error")) << text.toStdString();
        EXPECT_EQ(files(), names) << c.fails.toStdString() << ": nothing new, missing or left over";
        EXPECT_TRUE(contents(names) == old) << c.fails.toStdString() << ": the old files changed";
        // The next save puts the whole new set in place.
        ASSERT_EQ(save_extract_files(*state, job, ui), SaveOutcome::Saved);
        EXPECT_EQ(files(), every);
        for (const auto& [name, bytes] : contents(every))
            if (old.contains(name)) {
                EXPECT_NE(bytes, old.at(name)) << name.toStdString() << " is new";
            }
        // Back to the old set for the next case.
        for (const QString& name : every)
            if (!old.contains(name)) {
                ASSERT_TRUE(QFile::remove(data + name));
            }
        for (const auto& [name, bytes] : old) {
            QFile f(data + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
    }
}

// When the rename that gives an old file back fails too, that old file is the only
// copy left: it stays under its kept name, and the message says where it is and which
// file is the new one. The set is rolled back once: the old file the message names as
// kept is not moved after the message (here the second try would succeed).
TEST_F(SaveExtract, OldFileThatCannotBePutBackIsKept) {
    ASSERT_NO_FATAL_FAILURE(save_every_file());
    const QStringList every = files();
    const QString raw = "raw/FROG_0001HD.raw", kept = raw + "..old";
    for (const int times : {tavrin::testing::FileCallLog::kEvery, 1}) {
        for (const QString& name : every) {
            QFile f(data + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old " + name.toUtf8());
        }
        const std::map<QString, QByteArray> old = contents(every);
        tavrin::testing::ScriptedUiPort failing_ui;
        {
            tavrin::testing::FileCallLog log(data);
            log.fail_renames_of("compnew/FROG_0001HD.part", EIO);
            log.fail_renames_of(kept, EIO, times);
            EXPECT_THROW(save_extract_files(*state, job, failing_ui), ProgramEnded) << times;
        }
        ASSERT_EQ(failing_ui.boxes.size(), 1u);
        EXPECT_EQ(failing_ui.boxes[0].text.toStdString(),
                  ("Cannot put " + data + "compnew/FROG_0001HD in place: Input/output error. The old file " + data +
                   raw + " could not be put back (Input/output error): it is kept as " + data + kept + ", and " + data +
                   raw + " is the new one. The other files of the cell are as they were before this save.")
                      .toStdString())
            << times;
        EXPECT_EQ(files(), QStringList(every) << kept) << times;
        const std::map<QString, QByteArray> now = contents(QStringList(every) << kept);
        EXPECT_EQ(now.at(kept), old.at(raw)) << times << ": the old raw file is kept";
        EXPECT_NE(now.at(raw), old.at(raw)) << times;
        for (const QString& name : every)
            if (name != raw) {
                EXPECT_EQ(now.at(name), old.at(name)) << times << ": " << name.toStdString();
            }
        // Saving again puts a whole new set in place and lets the kept file go.
        ASSERT_EQ(save_extract_files(*state, job, ui), SaveOutcome::Saved);
        EXPECT_EQ(files(), every);
    }
}

// A fingerprint writer that fails before its rename leaves the old file in place, so
// its kept second name goes even when renaming it back fails: the old set stands whole.
TEST_F(SaveExtract, OldFileStillInPlaceLeavesNoKeptName) {
    ASSERT_NO_FATAL_FAILURE(save_every_file());
    const QStringList names = files();
    const std::map<QString, QByteArray> old = contents(names);
    change_extract();
    const QString fp = "oldlib/FROG_0001HD";
    {
        tavrin::testing::FileCallLog log(data);
        log.fail_renames_of(fp + ".part", EIO);
        log.fail_renames_of(fp + "..old", EIO);
        EXPECT_THROW(save_extract_files(*state, job, ui), ProgramEnded);
    }
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text.toStdString(),
              ("extract not saved, error 4: the fingerprint file " + data + fp +
               " could not be written: Input/output error.")
                  .toStdString());
    EXPECT_EQ(files(), names);
    EXPECT_TRUE(contents(names) == old);
}

// A file system that keeps no modes (a Windows disk through FUSE answers ENOSYS) takes
// the new set over the old one, the fingerprint writer's file included.
TEST_F(SaveExtract, SavesWhereFilesKeepNoModes) {
    ASSERT_NO_FATAL_FAILURE(save_every_file());
    const QStringList names = files();
    const std::map<QString, QByteArray> old = contents(names);
    change_extract();
    {
        tavrin::testing::FileCallLog log(data);
        log.refuse_modes(ENOSYS);
        ASSERT_EQ(save_extract_files(*state, job, ui), SaveOutcome::Saved);
    }
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(files(), names);
    for (const auto& [name, bytes] : contents(names)) EXPECT_NE(bytes, old.at(name)) << name.toStdString();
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
