// compare_new_style through the frame: the extract files it reads, the blocks,
// captions and lines it writes, and what it does with missing or broken files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <type_traits>
#include "compare/change_p_to_v.h"
#include "compare/compare_new_style.h"
#include "compare/fill_arrays.h"
#include "compare_harness.h"
#include "pattern/compnew_file.h"
#include "pattern/file_io.h"
#include "pattern/liquid_fill.h"
#include "support/hand_extract.h"

using namespace tavrin;
using namespace tavrin::testing;

// The program links the liquid fill and the array filling together: their results
// must be two types with two names, or the linker may keep one destructor for both.
static_assert(!std::is_same_v<ArrayFillResult, LiquidFillResult>);

namespace {

// The file form of a hand-made extract.
CompnewExtract compnew_of(const ComparatorExtract& e, bool two_maps) {
    CompnewExtract c;
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) c.block_means[size_t(a * 64 + b)] = Byte(e.block_means[size_t(a + 64 * b)]);
    for (int i = 0; i < e.spot_count; ++i)
        c.spots.push_back({Byte(e.spot_scores[size_t(i)] - 1), Byte(e.spot_rows[size_t(i)]), Byte(e.spot_cols[size_t(i)]),
                           Byte(two_maps ? e.spot_types[size_t(i)] : 0)});
    for (int s = 0; s < e.seed_count; ++s)
        c.seeds.push_back({Byte(e.seeds[size_t(s)]), Byte(e.seeds[size_t(s + 9)]), Byte(e.seeds[size_t(s + 18)])});
    std::copy(e.top_map.begin(), e.top_map.end(), c.top_map.begin());
    if (two_maps) std::copy(e.bot_map.begin(), e.bot_map.end(), c.bot_map.begin());
    c.two_maps = two_maps;
    return c;
}

int count_lines(const QByteArray& text, const QByteArray& start) {
    int n = 0;
    for (const QByteArray& line : text.split('\n'))
        if (line.startsWith(start)) ++n;
    return n;
}

// Head (HD, one side "M") has black stripes; Flank (FL, lateral) white dots, all green.
struct NewStyleTest : ::testing::Test {
    CompareHarness h;
    std::vector<std::vector<HandSpot>> animals;

    void SetUp() override {
        h.state.folders.data_folder = h.fixture.folder();
        h.state.settings.library_name = "compnew/";
        ASSERT_TRUE(QDir().mkpath(h.fixture.folder() + "compnew"));
        h.state.algy_letters.legcode.clear();
        h.state.algy_letters.compnew_corr = "c";
        h.state.algy_letters.compnew_spot = "s";
        h.options.multi_core = true;  // keep the results file for reading
        h.options.multi_core_aspect = "Head";
        h.options.multi_core_side = "M";
        std::mt19937 rng(4);
        for (int i = 0; i < 3; ++i) animals.push_back(random_spots(50, rng, 12, true));
        // The fixture's own cells: IMG001_HD pending, IMG003_HD library.
        h.fixture.exec("UPDATE cells SET AutoMatch = 'X' WHERE cell LIKE '%_FL'");
    }

    // The extract of animal `a` moved by (dr, dc), saved for `cell` in the Head layout.
    void save(const QString& cell, int a, double dr = 0, double dc = 0, bool two_maps = true, bool flat = false) {
        HandExtractOptions o;
        o.stripes = two_maps;
        const auto spots = moved_spots(animals[size_t(a)], dr, dc);
        auto picture = flat ? std::function<double(double, double)>([](double, double) { return 100.0; }) : dot_picture(spots);
        const auto bytes = encode_compnew(compnew_of(hand_extract(spots, picture, o), two_maps));
        ASSERT_TRUE(write_file_atomically(h.fixture.folder() + "compnew/" + cell, bytes).isEmpty());
    }
    QByteArray results() { return h.read_file("Head", "M", "c"); }
};

}  // namespace

TEST_F(NewStyleTest, PendingWithEachOtherAndWithTheLibrary) {
    h.fixture.add_cell("IMG010_HD", "IMG010", "A10", "Head", "M", "P");
    h.fixture.add_cell("IMG011_HD", "IMG011", "A11", "Head", "M", "P");
    save("IMG001_HD", 0);
    save("IMG010_HD", 1);
    save("IMG011_HD", 2);
    save("IMG003_HD", 1, 5, -7);  // the library sighting of animal 1
    h.options.threads = 1;  // one thread: events once per A extract
    auto run = h.run();
    compare_new_style(*run);

    const QByteArray text = results();
    const QList<QByteArray> lines = text.split('\n');
    EXPECT_TRUE(text.startsWith("$ pending pending\r\n"));
    EXPECT_EQ(count_lines(text, "$ pending library"), 1);
    EXPECT_EQ(count_lines(text, "$ library pending"), 1);
    EXPECT_EQ(count_lines(text, "IMG0"), 6 + 3 + 3);
    EXPECT_TRUE(text.contains("\r\n$ pending library\r\nIMG001_HD,IMG003_HD,"));
    // The library sighting of animal 1 scores highest with its pending sighting.
    double best = -2;
    QByteArray best_line;
    for (const QByteArray& l : lines)
        if (l.startsWith("IMG003_HD,")) {
            const double s = l.split(',')[2].trimmed().toDouble();
            if (s > best) best = s, best_line = l;
        }
    EXPECT_TRUE(best_line.startsWith("IMG003_HD,IMG010_HD,")) << best_line.toStdString();
    EXPECT_GT(best, 0.9);

    EXPECT_EQ(h.progress.captions,
              (std::vector<QString>{"newcell: adding new distribution records",
                                    "compnew of 3 new Head M side extracts with each other",
                                    "compnew of 3 new Head M side extracts with batch 1 of library extracts",
                                    "compnew of batch 1 of library extracts with 3 new Head M side extracts",
                                    "completed all new-style comparisons"}));
    EXPECT_EQ(h.ui.beeps.size(), 1u);
    EXPECT_EQ(h.ui.pumps, 3 + 3 + 1);  // once per A extract
    EXPECT_EQ(h.distribution("IMG010_HD.c").size(), 6);
    EXPECT_EQ(h.distribution("IMG010_HD.s").size(), 6);
}

TEST_F(NewStyleTest, MissingFilesArePassedOverAndLaterCellsStandIn) {
    h.fixture.add_cell("IMG010_HD", "IMG010", "A10", "Head", "M", "P");
    h.fixture.add_cell("IMG011_HD", "IMG011", "A11", "Head", "M", "P");
    h.options.batch_size_text = "2";
    // IMG001_HD has no file: IMG011_HD, beyond the batch, takes its place.
    save("IMG010_HD", 1);
    save("IMG011_HD", 2);
    save("IMG003_HD", 1);
    auto run = h.run();
    compare_new_style(*run);
    const QByteArray text = results();
    EXPECT_TRUE(text.contains("IMG010_HD,IMG011_HD,"));
    EXPECT_FALSE(text.contains("IMG001_HD"));
    const auto& compared = run->compared_cells();
    EXPECT_NE(std::find(compared.begin(), compared.end(), QString("IMG011_HD")), compared.end());
    EXPECT_TRUE(h.ui.boxes.empty());
}

TEST_F(NewStyleTest, OnePendingExtractAndNoPendingFile) {
    save("IMG001_HD", 0);
    save("IMG003_HD", 0, 3, 3);
    {
        auto run = h.run();
        compare_new_style(*run);
    }
    const QByteArray one = results();
    EXPECT_FALSE(one.contains("$ pending pending"));
    EXPECT_EQ(count_lines(one, "IMG0"), 2);
    EXPECT_EQ(h.progress.captions[1], QString("compnew of new extract with batch 1 of library extracts"));
    EXPECT_EQ(h.progress.captions[2], QString("compnew of batch 1 of library extracts with new extract"));

    // Without the pending file the library batch is still read and its headers written.
    QFile::remove(h.path("Head", "M", "c"));
    QFile::remove(h.fixture.folder() + "compnew/IMG001_HD");
    auto run = h.run();
    compare_new_style(*run);
    EXPECT_EQ(results(), QByteArray("$ pending library\r\n$ library pending\r\n"));
}

TEST_F(NewStyleTest, LineCarriesTheOverlayWhenThereIsNoCorrelation) {
    // Flat block means: no correlation, but the spots still line up.
    save("IMG001_HD", 0, 0, 0, true, true);
    save("IMG003_HD", 0, 2, 2, true, true);
    auto run = h.run();
    compare_new_style(*run);
    const QList<QByteArray> lines = results().split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith("IMG001_HD,IMG003_HD,0.9")) << lines[1].toStdString();

    // Dot case with only the spot letter: the comparator has no second score, no lines.
    QFile::remove(h.path("Head", "M", "s"));
    h.state.algy_letters.compnew_corr.clear();
    h.set_aspects({{"Head", "HD", "none", "black_dots", "20", "False"}});
    save("IMG001_HD", 0, 0, 0, false);
    save("IMG003_HD", 0, 2, 2, false);
    run.reset();  // one press at a time
    auto dots = h.run();
    compare_new_style(*dots);
    EXPECT_EQ(h.read_file("Head", "M", "s"), QByteArray("$ pending library\r\n$ library pending\r\n"));
}

TEST_F(NewStyleTest, LibraryIsReadInBatchesOf200) {
    save("IMG001_HD", 0);
    const QString source = h.fixture.folder() + "compnew/IMG001_HD";
    h.fixture.exec("UPDATE cells SET AutoMatch = 'X' WHERE cell = 'IMG003_HD'");
    h.fixture.exec("BEGIN");
    for (int i = 0; i < 450; ++i) {
        const QString cell = QString("LIB%1_HD").arg(i, 3, 10, QChar('0'));
        h.fixture.add_cell(cell, QString("LIB%1").arg(i, 3, 10, QChar('0')), "7B", "Head", "M", "L");
        ASSERT_TRUE(QFile::copy(source, h.fixture.folder() + "compnew/" + cell));
    }
    h.fixture.exec("COMMIT");
    auto run = h.run();
    compare_new_style(*run);
    const QByteArray text = results();
    EXPECT_EQ(count_lines(text, "$ pending library"), 3);
    EXPECT_EQ(count_lines(text, "$ library pending"), 3);
    EXPECT_EQ(count_lines(text, "IMG001_HD,"), 450);
    EXPECT_EQ(h.progress.captions[3], QString("compnew of new extract with batch 2 of library extracts"));
    EXPECT_EQ(h.progress.captions[6], QString("compnew of batch 3 of library extracts with new extract"));
}

TEST_F(NewStyleTest, BrokenFileIsLeftOutWithOneMessage) {
    h.fixture.add_cell("IMG010_HD", "IMG010", "A10", "Head", "M", "P");
    save("IMG001_HD", 0);
    save("IMG010_HD", 1);
    save("IMG003_HD", 1);
    QFile f(h.fixture.folder() + "compnew/IMG010_HD");
    ASSERT_TRUE(f.resize(3000));
    auto run = h.run();
    compare_new_style(*run);
    EXPECT_FALSE(results().contains("IMG010_HD"));
    EXPECT_TRUE(results().contains("IMG001_HD,IMG003_HD"));
    ASSERT_EQ(h.ui.boxes.size(), 1u);
    EXPECT_TRUE(h.ui.boxes[0].text.contains("IMG010_HD"));
}

TEST(FillArrays, UnsafeNamesAndWrongLayoutsAreReported) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    std::mt19937 rng(1);
    const auto spots = random_spots(30, rng);
    const auto e = hand_extract(spots, dot_picture(spots));
    ASSERT_TRUE(write_file_atomically(folder + "good_HD", encode_compnew(compnew_of(e, false))).isEmpty());
    // Read on the calling thread and on four workers: the same outcome.
    PairWorkers four(4);
    for (PairWorkers* workers : {static_cast<PairWorkers*>(nullptr), &four}) {
        ExtractSet set;
        // Read as a stripe layout the dot file is too short.
        const std::vector<QString> cells{"../good_HD", "good_HD", "missing_HD"};
        ArrayFillResult r = fill_arrays(cells, 0, 200, {folder, "", true}, set, workers);
        EXPECT_EQ(set.n_files(), 0);
        EXPECT_EQ(r.unreadable, (std::vector<QString>{"../good_HD", "good_HD"}));
        r = fill_arrays(cells, 1, 1, {folder, "", false}, set, workers);
        EXPECT_EQ(set.n_files(), 1);
        EXPECT_EQ(r.next, 2u);
        EXPECT_EQ(set.extract(1).spot_count, e.spot_count);
        EXPECT_EQ(set.extract(1).block_means, e.block_means);
        // A missing file is passed over and the next cell read in its place.
        r = fill_arrays({"missing_HD", "good_HD"}, 0, 1, {folder, "", false}, set, workers);
        EXPECT_EQ(set.n_files(), 1);
        EXPECT_EQ(r.next, 2u);
    }
}
