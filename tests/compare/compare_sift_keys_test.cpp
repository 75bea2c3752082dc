#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <random>
#include "compare/change_p_to_v.h"
#include "compare/compare_sift_keys.h"
#include "compare_harness.h"
#include "pattern/extract_bytes.h"
#include "pattern/key_point_generator.h"
#include "pattern/pattern_workspace.h"
#include "support/synthetic_animals.h"

using namespace tavrin;
using namespace tavrin::testing;

namespace {

std::vector<std::string> plain(const std::vector<QString>& v) {
    std::vector<std::string> out;
    for (const QString& s : v) out.push_back(s.toStdString());
    return out;
}

// A key file in the generator's layout with `n` random key points (seeded).
QByteArray key_file_text(int n, unsigned seed, int declared = -1) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> v(0, 120);
    std::uniform_real_distribution<double> pos(10, 240);
    QByteArray t = QByteArray::number(declared < 0 ? n : declared) + " 128\r\n";
    for (int k = 0; k < n; ++k) {
        t += QByteArray::number(pos(rng)) + " " + QByteArray::number(pos(rng)) + " 2.5 0.3\r\n";
        for (int line = 0; line < 7; ++line) {
            const int items = line < 6 ? 20 : 8;
            for (int i = 0; i < items; ++i) t += (i ? " " : "") + QByteArray::number(v(rng));
            t += "\r\n";
        }
    }
    return t;
}

struct SiftTest : ::testing::Test {
    CompareHarness h;
    QString data;
    void SetUp() override {
        data = h.fixture.folder() + "data/";
        QDir().mkpath(data + "SiftLib");
        h.state.folders.data_folder = data;
        h.state.algy_letters.compsift = "k";
        h.options.standardise = false;
        h.set_aspects({{"Head", "HD", "none", "black_stripe", "20", "False"}});
    }
    void key_file(const QString& cell, const QByteArray& text) {
        QFile f(data + "SiftLib/" + cell);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    void keep_results_file() {
        h.options.multi_core = true;
        h.options.multi_core_aspect = "Head";
        h.options.multi_core_side = "M";
    }
    QList<QByteArray> result_lines() { return h.read_file("Head", "M", "k").split('\n'); }
};

}  // namespace

TEST_F(SiftTest, RoundTripFromExtractsThroughMakeKeysToTemp) {
    // Three synthetic animals: the library holds a sighting of each, the pending batch
    // a second sighting of animals 0 and 1 (under IDs of their own, as new pictures).
    SyntheticOptions o;
    o.animals = 3;
    o.sightings = 2;
    o.seed = 5;
    const auto sightings = make_synthetic_sightings(o);
    auto state = std::make_unique<SharedState>();
    PatternWorkspace ws;
    for (const SyntheticSighting& s : sightings) {
        const bool pending = s.sighting == 1;
        if (pending && s.animal == 2) continue;
        h.fixture.add_cell(s.cell, s.cell.left(6), pending ? "new" + s.id : s.id, "Head", "M", pending ? "P" : "L");
        run_pattern_pipeline(s, *state, ws);
        const QString error = make_key_points({TAVRIN_PROGRAM_DIR, h.fixture.folder()}, pgm_bytes(state->fft_input), h.ui);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_TRUE(QFile::rename(h.fixture.folder() + "anim.key", data + "SiftLib/" + s.cell));
    }
    auto run = h.run();
    compare_sift_keys(*run);
    ASSERT_TRUE(h.ui.boxes.empty()) << h.ui.boxes.front().text.toStdString();
    EXPECT_FALSE(QFile::exists(h.path("Head", "M", "k")));

    for (int a = 0; a < 2; ++a) {
        const QString pending = sightings[size_t(2 * a + 1)].cell, partner = sightings[size_t(2 * a)].cell;
        const auto rows = h.fixture.rows("SELECT fname, score FROM temp WHERE pname = ? ORDER BY score DESC",
                                         {pending + ".k"});
        // 3 library cells, and the pending pair once, under the name that sorts first.
        ASSERT_EQ(rows.size(), a == 0 ? 4u : 3u) << pending.toStdString();
        EXPECT_EQ(rows[0][0].toString(), partner);
        EXPECT_GT(rows[0][1].toDouble(), 0.9);  // at least about ten consistent matches
        EXPECT_LT(rows[1][1].toDouble(), rows[0][1].toDouble());
        EXPECT_EQ(h.distribution(pending + ".k").value(0).toDouble(), a == 0 ? 4.0 : 3.0);
    }
    EXPECT_EQ(plain(h.progress.captions),
              (std::vector<std::string>{"Sift: adding new distribution records",
                                        "CompSift of 2 Sift Head M side extracts with each other",
                                        "compSift of 2 new Head M side extracts with batch 1 of library extracts",
                                        "adding k type results for Head M to distribution and pretemp tables",
                                        "making temp table for HeadMk", "completed all Sift comparisons"}));
    EXPECT_EQ(change_p_to_v(*run), 3);  // IMG001_HD of the fixture was in the batch too
}

TEST_F(SiftTest, OnePendingExtractAndMissingKeyFiles) {
    // IMG001_HD (pending) has a key file; library IMG003_HD has one, LIB9_HD not.
    key_file("IMG001_HD", key_file_text(30, 1));
    key_file("IMG003_HD", key_file_text(40, 2));
    h.fixture.add_cell("LIB9_HD", "LIB9", "L9", "Head", "M", "L");
    keep_results_file();
    auto run = h.run();
    compare_sift_keys(*run);
    const auto lines = result_lines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "$ pending library\r");
    // Unrelated key points: at most a few chance matches, so a line score near its
    // floor of 1/11.
    ASSERT_TRUE(lines[1].startsWith("IMG001_HD,IMG003_HD,")) << lines[1].toStdString();
    const double score = lines[1].split(',').value(2).trimmed().toDouble();
    EXPECT_GE(score, 1.0 / 11 - 1e-12);
    EXPECT_LT(score, 0.2) << lines[1].toStdString();
    EXPECT_EQ(lines.size(), 3);  // and the empty rest after the last CR LF
    EXPECT_EQ(h.progress.captions[1], "compSift of new extract with batch 1 of library extracts");
}

TEST_F(SiftTest, NoPendingKeyFileStillReadsTheLibraryBatches) {
    key_file("IMG003_HD", key_file_text(40, 2));
    keep_results_file();
    auto run = h.run();
    compare_sift_keys(*run);
    EXPECT_EQ(h.read_file("Head", "M", "k"), QByteArray("$ pending library\r\n"));
    EXPECT_EQ(h.progress.captions[1], "compSift of 0 new Head M side extracts with batch 1 of library extracts");
}

TEST_F(SiftTest, CellsPastTheBatchStandInForOnesWithoutKeyFiles) {
    // Batch size 1: IMG001_HD has no key file, so IMG004_HD is loaded in its place and
    // is compared, given its distribution row and moved on with the batch.
    h.fixture.add_cell("IMG004_HD", "IMG004", "C4", "Head", "M", "P");
    key_file("IMG004_HD", key_file_text(30, 4));
    key_file("IMG003_HD", key_file_text(30, 5));
    h.options.batch_size_text = "1";
    keep_results_file();
    auto run = h.run();
    compare_sift_keys(*run);
    EXPECT_TRUE(h.read_file("Head", "M", "k").startsWith("$ pending library\r\nIMG004_HD,IMG003_HD,"));
    EXPECT_FALSE(h.distribution("IMG004_HD.k").isEmpty());
    EXPECT_EQ(change_p_to_v(*run), 2);
}

TEST_F(SiftTest, UnreadableKeyFilesAreNamedAndLeftOut) {
    h.fixture.add_cell("IMG004_HD", "IMG004", "C4", "Head", "M", "P");
    key_file("IMG001_HD", key_file_text(30, 1));
    key_file("IMG004_HD", "3 128\r\n1 2 3 4\r\nnot numbers\r\n");
    key_file("IMG003_HD", key_file_text(30, 2));
    keep_results_file();
    auto run = h.run();
    compare_sift_keys(*run);
    ASSERT_EQ(h.ui.boxes.size(), 1u);
    EXPECT_TRUE(h.ui.boxes[0].text.contains("IMG004_HD")) << h.ui.boxes[0].text.toStdString();
    EXPECT_FALSE(h.read_file("Head", "M", "k").contains("IMG004_HD,"));
}

TEST_F(SiftTest, PairOrderAndFailedMatcherCalls) {
    key_file("X_HD", key_file_text(20, 1));
    key_file("Y_HD", key_file_text(10, 2));
    SiftKeySet set;
    EXPECT_EQ(FillArraysSift({"X_HD", "NONE_HD", "../Y_HD", "Y_HD"}, 0, 5, data, set), 4u);
    ASSERT_EQ(set.extracts.size(), 2u);
    EXPECT_EQ(set.extracts[1].count, 10);
    EXPECT_EQ(set.extracts[1].keys.count, 10);
    EXPECT_EQ(set.extracts[1].keys.scale[0], 2.5);

    auto run = h.run();
    const QString path = h.fixture.folder() + "pairs.txt";
    {
        ResultsFileWriter out(path);
        const SiftMatchCounts c = match_sift_sets(*run, set, set, SiftBlock::PendingPending, out);
        EXPECT_EQ(c.pairs, 1);
        SiftMatchConstants broken;
        broken.orient_bins = 0;
        const SiftMatchCounts f = match_sift_sets(*run, set, set, SiftBlock::PendingLibrary, out, broken);
        EXPECT_EQ(f.failed, 2);  // X-Y and Y-X; X-X and Y-Y are skipped
        EXPECT_EQ(f.pairs, 0);
        out.close();
    }
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    EXPECT_TRUE(f.readAll().startsWith("X_HD,Y_HD,"));

    EXPECT_NEAR(sift_line_score(0), 1.0 / 11, 1e-15);
    EXPECT_NEAR(sift_line_score(0.9), 0.5, 1e-15);
}
