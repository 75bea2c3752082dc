#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cmath>
#include <random>
#include "compare/change_p_to_v.h"
#include "compare/compare_old_style.h"
#include "compare_harness.h"
#include "outside/printkeep/fingerprint.h"
#include "shared/helpers/run_and_wait.h"

using namespace tavrin;
using namespace tavrin::testing;

namespace {

// A fingerprint image: smooth random blocks 0..63 of one pattern seen with a shift of
// (dy, dx) blocks; block rows from `masked_rows` on are masked.
std::vector<Byte> block_image(unsigned seed, int dy, int dx) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> f(0.08, 0.3), p(0, 6.28);
    const double f0 = f(rng), f1 = f(rng), f2 = f(rng), p0 = p(rng), p1 = p(rng), p2 = p(rng);
    std::vector<Byte> image(256 * 256, 0);
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) {
            const int r = a - dy, c = b - dx;
            const double v = std::sin(f0 * r + p0) + std::cos(f1 * c + p1) + std::sin(f2 * (r + c) + p2);
            image[size_t(a * 256 + b)] = Byte(std::clamp(31.5 + 10 * v, 0.0, 63.0));
        }
    return image;
}

void write_fingerprint(const QString& path, const QString& cell, const std::vector<Byte>& image) {
    const Long params[8] = {64, 64, 17, 17, 16, 16, 2, 2};
    const double tuning[6] = {};
    Byte name[80] = {};
    const QByteArray c = cell.toUtf8();
    std::copy(c.begin(), c.end(), name);
    printkeep::Fingerprint fp;
    printkeep::FingerprintParams p;
    std::memcpy(&p, params, sizeof p);
    ASSERT_EQ(printkeep::make_fingerprint(p, tuning, name, image.data(), fp), printkeep::kFingerprintSaved);
    const std::vector<Byte> bytes = printkeep::encode_fingerprint(fp);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

std::vector<std::string> plain(const std::vector<QString>& v) {
    std::vector<std::string> out;
    for (const QString& s : v) out.push_back(s.toStdString());
    return out;
}

QByteArray read_all(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct OldStyleTest : ::testing::Test {
    CompareHarness h;
    QString data;
    void SetUp() override {
        data = h.fixture.folder() + "data/";
        QDir().mkpath(data + "oldlib");
        h.state.folders.data_folder = data;
        h.state.algy_letters.pairscan = "p";
        h.options.standardise = false;  // raw best scores in temp
    }
    void fingerprint(const QString& cell, unsigned seed, int dy = 0, int dx = 0) {
        write_fingerprint(data + "oldlib/" + cell, cell, block_image(seed, dy, dx));
    }
    // A stand-in for pairscanx that logs its arguments and the lists it was given,
    // appends `lines` to the results file and exits with `code` (saying why on its
    // error output when that is not 0).
    QString fake_program(const QString& lines = {}, int code = 0) {
        const QString path = h.fixture.folder() + "fake_pairscanx";
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("#!/bin/sh\n"
                               "echo \"$@\" >> calls.log\n"
                               "echo \"P:$(tr -d '\\r' < \"$2\" | tr '\\n' ' ')\" >> lists.log\n"
                               "echo \"L:$(tr -d '\\r' < \"$4\" | wc -l)\" >> lists.log\n"
                               "printf '%1' >> \"$5\"\n"
                               "[ %2 -eq 0 ] || echo \"writing $5 failed: No space left on device\" >&2\n"
                               "exit %2\n")
                    .arg(lines)
                    .arg(code)
                    .toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QStringList log(const QString& name) {
        return QString::fromUtf8(read_all(h.fixture.folder() + name)).split('\n', Qt::SkipEmptyParts);
    }
};

}  // namespace

TEST_F(OldStyleTest, RoundTripThroughPairscanx) {
    // Head, side M: pending IMG001_HD (no fingerprint) and IMG004_HD, which shows the
    // same pattern as library IMG003_HD, shifted; library IMG005_HD shows another.
    h.fixture.add_cell("IMG004_HD", "IMG004", "C4", "Head", "M", "P");
    h.fixture.add_cell("IMG005_HD", "IMG005", "D5", "Head", "M", "L");
    fingerprint("IMG004_HD", 7, 2, -3);
    fingerprint("IMG003_HD", 7);
    fingerprint("IMG005_HD", 8);
    h.set_aspects({{"Head", "HD", "none", "black_stripe", "20", "False"}});
    auto run = h.run();
    compare_old_style(*run, QStringLiteral(TAVRIN_PROGRAM_DIR "/pairscanx"));
    ASSERT_TRUE(h.ui.boxes.empty()) << h.ui.boxes.front().text.toStdString();

    EXPECT_EQ(read_all(h.fixture.folder() + "pending_filesHeadM.txt"), QByteArray("IMG004_HD\r\n"));
    EXPECT_EQ(read_all(h.fixture.folder() + "library_filesHeadM.txt"), QByteArray("IMG003_HD\r\nIMG005_HD\r\n"));
    EXPECT_FALSE(QFile::exists(h.path("Head", "M", "p")));  // taken in and deleted

    // Both pending cells got their distribution rows; only IMG004_HD was compared.
    EXPECT_EQ(h.distribution("IMG001_HD.p").value(0).toDouble(), 0.0);
    EXPECT_EQ(h.distribution("IMG004_HD.p").value(0).toDouble(), 2.0);
    const auto rows = h.fixture.rows("SELECT fname, score FROM temp WHERE pname = 'IMG004_HD.p' ORDER BY score DESC");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0].toString(), QString("IMG003_HD"));
    EXPECT_GT(rows[0][1].toDouble(), 0.99);
    EXPECT_LT(rows[1][1].toDouble(), 0.9);

    EXPECT_EQ(plain(h.progress.captions),
              (std::vector<std::string>{"oldcell: making flist and adding new distribution records",
                                    "pairscan of 1 new M side Head extracts with each other and batch 1",
                                    "completed pairscan for Head, M",
                                    "adding p type results for Head M to distribution and pretemp tables",
                                    "making temp table for HeadMp", "completed all old-style comparisons"}));
    EXPECT_EQ(h.ui.beeps.size(), 3u);
    EXPECT_EQ(change_p_to_v(*run), 2);
}

TEST_F(OldStyleTest, LibraryGoesInListsOf200WithTheFirstRunFlagOnce) {
    h.set_aspects({{"Head", "HD", "none", "black_stripe", "20", "False"},
                   {"Flank", "FL", "lateral", "white_dots", "30", "True"}});
    ProjectDatabase::Transaction tx(h.fixture.db());
    for (int k = 0; k < 450; ++k) {
        const QString cell = QStringLiteral("LIB%1_HD").arg(k, 3, 10, QLatin1Char('0'));
        h.fixture.add_cell(cell, QStringLiteral("LIB%1").arg(k, 3, 10, QLatin1Char('0')), "L" + QString::number(k),
                           "Head", "M", "L");
        QFile(data + "oldlib/" + cell).open(QIODevice::WriteOnly);  // the driver only tests existence
    }
    // Batch size 5 over Flank L: two of the first five pending cells lack fingerprints.
    for (int k = 0; k < 6; ++k) {
        const QString cell = QStringLiteral("NEW%1_FL").arg(k);
        h.fixture.add_cell(cell, QStringLiteral("NEW%1").arg(k), "N" + QString::number(k), "Flank", "L", "P");
        if (k != 1 && k != 3) QFile(data + "oldlib/" + cell).open(QIODevice::WriteOnly);
    }
    QFile(data + "oldlib/IMG004_FL").open(QIODevice::WriteOnly);
    tx.commit();
    h.options.batch_size_text = "5";
    h.options.threads = 1;  // one run after another, so the log is in list order
    auto run = h.run();
    compare_old_style(*run, fake_program());
    ASSERT_TRUE(h.ui.boxes.empty());

    const QStringList calls = log("calls.log");
    const QString fp = data + "oldlib";
    ASSERT_GE(calls.size(), 5);
    // Head M: no pending cell has a fingerprint (IMG001_HD), three library lists.
    // pairscanx writes under the temporary name that is renamed once every run succeeded.
    const QString part = QStringLiteral(".%1.part ").arg(QCoreApplication::applicationPid());
    EXPECT_EQ(calls[0], fp + " pending_filesHeadM.txt " + fp + " library_filesHeadM.txt HeadMp_results.txt" + part +
                            "pairscan_head.ini true");
    EXPECT_TRUE(calls[1].endsWith("pairscan_head.ini false"));
    EXPECT_TRUE(calls[2].endsWith("pairscan_head.ini false"));
    // Flank: L before R, each with its own lists and results file.
    EXPECT_EQ(calls[3], fp + " pending_filesFlankL.txt " + fp + " library_filesFlankL.txt FlankLp_results.txt" +
                            part + "pairscan.ini true");
    EXPECT_TRUE(calls[4].startsWith(fp + " pending_filesFlankR.txt"));
    const QStringList lists = log("lists.log");
    // Per call: the pending names, then the number of library names.
    ASSERT_GE(lists.size(), 8);
    EXPECT_EQ(lists[0], "P:");
    EXPECT_EQ(lists[1], "L:200");
    EXPECT_EQ(lists[3], "L:200");
    EXPECT_EQ(lists[5], "L:50");
    EXPECT_EQ(lists[6].trimmed(), "P:NEW0_FL NEW2_FL NEW4_FL");
    EXPECT_EQ(lists[7], "L:0");  // Flank L has no library cell: one run, empty list
    for (int k = 0; k < 5; ++k) EXPECT_FALSE(h.distribution(QStringLiteral("NEW%1_FL.p").arg(k)).isEmpty());
    EXPECT_TRUE(h.distribution("NEW5_FL.p").isEmpty());
    EXPECT_EQ(h.progress.captions[2], "pairscan of 0 new M side Head extracts with batch 2 of library extracts");
}

TEST_F(OldStyleTest, AFailedRunIsReportedAndNothingOfItTakenIn) {
    h.fixture.add_cell("IMG004_HD", "IMG004", "C4", "Head", "M", "P");
    fingerprint("IMG004_HD", 1);
    fingerprint("IMG003_HD", 2);
    h.set_aspects({{"Head", "HD", "none", "black_stripe", "20", "False"}});
    const QString program = fake_program("$ pending library\\r\\nIMG004_HD,IMG003_HD,0.9\\r\\n", 3);
    // One library list run alone, then three lists side by side.
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        if (threads > 1) {
            ProjectDatabase::Transaction tx(h.fixture.db());
            for (int k = 0; k < 450; ++k) {
                const QString cell = QStringLiteral("LIB%1_HD").arg(k, 3, 10, QLatin1Char('0'));
                h.fixture.add_cell(cell, cell.left(6), "L" + QString::number(k), "Head", "M", "L");
                QFile(data + "oldlib/" + cell).open(QIODevice::WriteOnly);
            }
            tx.commit();
        }
        h.ui.boxes.clear();
        h.options.threads = threads;
        auto run = h.run();
        compare_old_style(*run, program);
        ASSERT_EQ(h.ui.boxes.size(), 1u);
        const QString& text = h.ui.boxes[0].text;
        EXPECT_TRUE(text.contains("exit code 3")) << text.toStdString();
        EXPECT_TRUE(text.contains(", saying: writing HeadMp_results.txt")) << text.toStdString();
        EXPECT_TRUE(text.contains("failed: No space left on device"));
        EXPECT_TRUE(text.contains("stay pending"));
        EXPECT_TRUE(QDir(h.fixture.folder()).entryList({"*results*"}, QDir::Files).isEmpty());
        EXPECT_EQ(h.count("temp"), 0);
        EXPECT_EQ(h.distribution("IMG004_HD.p").value(0).toDouble(), 0.0);
        EXPECT_EQ(change_p_to_v(*run), 0);  // the cells wait for a run that scores them
        EXPECT_EQ(h.fixture.automatch("IMG004_HD"), QString("P"));
    }

    // A program that is not there: the same, with the reason.
    h.ui.boxes.clear();
    auto again = h.run();
    compare_old_style(*again, h.fixture.folder() + "no_such_program");
    ASSERT_EQ(h.ui.boxes.size(), 1u);
    EXPECT_TRUE(h.ui.boxes[0].text.contains("Cannot start"));
    EXPECT_EQ(h.count("temp"), 0);
}

TEST(OldStyleNames, SettingsAndListFiles) {
    EXPECT_EQ(pairscan_settings_name("Head"), "pairscan_head.ini");
    EXPECT_EQ(pairscan_settings_name("head"), "pairscan.ini");
    EXPECT_EQ(pending_list_name("Flank", "L"), "pending_filesFlankL.txt");
    EXPECT_EQ(library_list_name("Head", "M"), "library_filesHeadM.txt");
}
