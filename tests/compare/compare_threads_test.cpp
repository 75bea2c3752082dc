// Comparisons on worker threads write what one thread writes, and the key files'
// prepared copies never stand in for a key file that changed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <unistd.h>
#include "compare/compare_new_style.h"
#include "compare/compare_old_style.h"
#include "compare/compare_sift_keys.h"
#include "compare/key_cache.h"
#include "compare_harness.h"
#include "pattern/extract_paths.h"
#include "support/synthetic_files.h"

using namespace tavrin;
using namespace tavrin::testing;

namespace {

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

}  // namespace

TEST(CompareThreads, AllThreadsWriteTheSameResultsFileAsOne) {
    CompareHarness h;
    const QString data = h.fixture.folder() + "data/";
    for (const char* sub : {"compnew", "SiftLib", "oldlib"}) QDir().mkpath(data + sub);
    h.state.folders.data_folder = data;
    h.state.settings.library_name = "compnew/";
    h.state.algy_letters.legcode.clear();
    h.state.algy_letters.compnew_corr = "c";
    h.state.algy_letters.compnew_spot = "s";
    h.state.algy_letters.compsift = "k";
    h.state.algy_letters.pairscan = "p";
    h.set_aspects({{"Head", "HD", "none", "black_stripe", "20", "False"}});
    h.options.multi_core = true;  // keep the results files
    h.options.multi_core_aspect = "Head";
    h.options.multi_core_side = "M";
    h.fixture.exec("UPDATE cells SET AutoMatch = 'X'");

    // Four animals seen twice: three pending sightings, the rest and copies in the
    // library, enough of them for three library lists of the old-style comparison.
    SyntheticOptions o;
    o.kind = PatternKind::Stripes;
    o.animals = 4;
    o.sightings = 2;
    o.seed = 3;
    const std::vector<SyntheticFiles> files = make_synthetic_files(make_synthetic_sightings(o), PatternKind::Stripes);
    constexpr int kCells = 3 + 410;
    ProjectDatabase::Transaction tx(h.fixture.db());
    for (int k = 0; k < kCells; ++k) {
        const bool pending = k < 3;
        const QString cell = QStringLiteral("C%1_HD").arg(k, 3, 10, QChar('0'));
        h.fixture.add_cell(cell, cell.left(3), QStringLiteral("A%1").arg(k), "Head", "M", pending ? "P" : "L");
        const SyntheticFiles& f = files[size_t(k) % files.size()];
        write(compnew_file_path(data, "compnew/", cell), f.compnew);
        write(sift_key_path(data, cell), f.key_file);
        write(fingerprint_path(data, cell), f.fingerprint);
    }
    tx.commit();

    auto results_of = [&](int threads) {
        h.options.threads = threads;
        auto run = h.run();
        compare_new_style(*run);
        compare_sift_keys(*run);
        compare_old_style(*run, QStringLiteral(TAVRIN_PROGRAM_DIR "/pairscanx"));
        std::vector<QByteArray> out;
        for (const char* letter : {"c", "k", "p"}) {
            out.push_back(h.read_file("Head", "M", letter));
            QFile::remove(h.path("Head", "M", letter));
        }
        return out;
    };
    const std::vector<QByteArray> one = results_of(1);
    ASSERT_GT(one[0].count('\n'), 2 * 3 * 410);  // every pending-library pair in both orders
    ASSERT_GT(one[1].count('\n'), 3 * 410);
    ASSERT_GT(one[2].count('\n'), 3 * 410);
    EXPECT_EQ(results_of(4), one);
    EXPECT_TRUE(h.ui.boxes.empty());
}

TEST(KeyCache, AChangedKeyFileIsNotServedFromItsCopy) {
    FixtureDb fixture;
    const QString path = fixture.folder() + "K_HD";
    auto key_text = [](int row) {
        QByteArray t = "1 128\r\n" + QByteArray::number(row) + " 20 2.5 0.3\r\n";
        for (int line = 0; line < 7; ++line) t += QByteArray(line < 6 ? "1 2 3 4 5 6 7 8 9 1 2 3 4 5 6 7 8 9 1 2\r\n" : "1 2 3 4 5 6 7 8\r\n");
        return t;
    };
    auto read_row = [&] {
        rankmill::KeyList list;
        QString error;
        EXPECT_TRUE(read_key_list_cached(path, list, error)) << error.toStdString();
        return list.count == 0 ? -1.0 : list.row[0];
    };
    write(path, key_text(11));
    EXPECT_EQ(read_row(), 11);
    ASSERT_TRUE(QFile::exists(key_cache_path(path)));
    EXPECT_EQ(read_row(), 11);  // from the copy

    // Rewritten in place with the same size (and even its old modification time).
    const QFileInfo before(path);
    const QDateTime mtime = before.lastModified();
    write(path, key_text(12));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(mtime, QFileDevice::FileModificationTime);
    }
    EXPECT_EQ(read_row(), 12);

    // Replaced by another file moved into place, as saving an extract does.
    write(path + ".new", key_text(13));
    ASSERT_EQ(::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()), 0);
    EXPECT_EQ(read_row(), 13);

    // A damaged copy is made again.
    write(key_cache_path(path), "TVK1 broken");
    EXPECT_EQ(read_row(), 13);
}
