/*
 * Runs the two saved ranking series, separate (s names) and combined (t names), over a few
 * candidate rows in table temp, then checks the ranks, the overall rank percentages and the
 * per-extension figures they leave. Each test starts from the standard fixture plus two Cc3 cells.
 * SetUp calls prepare_queries before any test runs a saved query. run_series empties the result
 * tables first, so one series never sees rows left by another.
 */
#include <gtest/gtest.h>

#include "shared/database/project_queries.h"
#include "support/fixture_db.h"

namespace tavrin {
namespace {

using testing::FixtureDb;

// The result tables run_series empties before every series, so a second series in one test starts
// from no rows, as EmptyTempRanksNothing does.
const QStringList kTables = {"ranks",     "matches",    "mergedranks", "nonmatches", "typeranks", "defaultrank",
                             "countscum", "countranks", "IDs",         "bestranks_overall", "countranks"};
// The combined series' saved query names, in the order run_series runs them; each name must match
// a saved query exactly, since an unknown one throws DatabaseError.
const QStringList kCombined = {"t01: make IDs", "t04: matching temp", "t05: non-matching temp",
                               "t06a: count bigger nonmatch scores", "t06b: count bigger nonmatch scores",
                               "t06c: count bigger nonmatch scores", "t06d: count bigger nonmatch scores",
                               "t07: non-1 ranks", "t08: make default ranks", "t09a: update default rank",
                               "t09b: update default rank", "t10: make merged ranks", "t11: update mergedrank nulls",
                               "t12: make ranks", "t13: save ranks as bestranks overall", "t14: count ranks"};
// The separate series: the same numbered steps plus s02, with s07 ranking by type and s13
// producing the best overall ranks.
const QStringList kSeparate = {"s01: make IDs", "s02: update temp, strip extension", "s04: matching temp",
                               "s05: non-matching temp", "s06a: count bigger nonmatch scores",
                               "s06b: count bigger nonmatch scores", "s06c: count bigger nonmatch scores",
                               "s06d: count bigger nonmatch scores", "s07: non-1 ranks by type",
                               "s08: make default ranks", "s09a: update default rank", "s09b: update default rank",
                               "s10: make merged ranks", "s11: update mergedrank nulls", "s12: make ranks",
                               "s13: make best overall ranks", "s14: count ranks"};

// Test subjects Ab01 (IMG001, IMG002) and Cc3 (IMG004, IMG005); 7B (IMG003) stays in
// the library. Letter c ranks IMG001_HD 2 (Cc3 scores above its match), IMG002_HD 1,
// IMG004_HD 2, IMG005_HD 2 (a tie with Ab01 counts against it); letter k ranks
// IMG001_HD and IMG002_HD 1.
class TestRankingTest : public ::testing::Test {
protected:
    // Declared before q, so it is built first: q is made from fx.db().
    FixtureDb fx;
    ProjectQueries q{fx.db()};

    void SetUp() override {
        // Two cells of a new subject Cc3; with the six standard cells this makes eight.
        fx.add_cell("IMG004_HD", "IMG004", "Cc3", "Head", "M", "L");
        fx.add_cell("IMG005_HD", "IMG005", "Cc3", "Head", "M", "L");
        q.prepare_queries({});
        struct Row {
            const char *p, *f;
            Single score;
        };
        // Field p is a cell with its letter after the dot; f is the candidate cell, without a
        // letter.
        const Row rows[] = {{"IMG001_HD.c", "IMG002_HD", 0.9f}, {"IMG001_HD.c", "IMG003_HD", 0.5f},
                            {"IMG001_HD.c", "IMG004_HD", 0.95f}, {"IMG004_HD.c", "IMG005_HD", 0.4f},
                            {"IMG004_HD.c", "IMG003_HD", 0.3f}, {"IMG002_HD.c", "IMG005_HD", 0.4f},
                            {"IMG001_HD.k", "IMG002_HD", 0.8f}};
        for (const Row& r : rows) {
            const QString p = QString::fromLatin1(r.p), f = QString::fromLatin1(r.f);
            // The picture names are the first six characters, e.g. "IMG001_HD.c" gives "IMG001".
            fx.add_temp(p.left(6), f.left(6), p, f, r.score);
        }
    }

    void run_series(const QStringList& names) {
        for (const QString& table : kTables) q.delete_all_from(table);
        for (const QString& name : names) {
            // temp is emptied just before the first 06 step, so every step from the counts on runs
            // with temp empty.
            if (name.contains("06a")) q.delete_all_from("temp");
            q.run_saved_query(name);
        }
    }

    // The (rank, percent) pairs of overall_ranks(), in the order it returns them.
    std::vector<std::pair<int, float>> overall() {
        std::vector<std::pair<int, float>> out;
        for (const auto& r : q.overall_ranks()) out.emplace_back(r.rank, r.percent);
        return out;
    }
};

TEST_F(TestRankingTest, SeparateSeriesRanksEachCellAndLetterAndKeepsTheBestPerCell) {
    run_series(kSeparate);
    EXPECT_EQ(fx.rows("SELECT pname || '.' || extension, rank FROM ranks ORDER BY 1"),
              (std::vector<QVariantList>{{"IMG001_HD.c", 2},
                                         {"IMG001_HD.k", 1},
                                         {"IMG002_HD.c", 1},
                                         {"IMG002_HD.k", 1},
                                         {"IMG004_HD.c", 2},
                                         {"IMG005_HD.c", 2}}));
    // Best rank per cell: IMG001_HD 1 (its k row), IMG002_HD 1, IMG004_HD 2, IMG005_HD 2; two of
    // four cells at each rank gives 50 and 50.
    EXPECT_EQ(overall(), (std::vector<std::pair<int, float>>{{1, 50.0f}, {2, 50.0f}}));
    EXPECT_EQ(q.temp_all().size(), 0u);

    q.delete_all_from("ranks_by_extension");
    q.delete_all_from("countranks_by_extension");
    q.run_saved_query("s15: count ranks by extension");
    q.run_saved_query("SYSTEM_ranks_by_extension");
    // Per letter: c has ranks 1, 2, 2, 2, giving 25 and 75; k has two rank-1 rows, giving 100.
    EXPECT_EQ(fx.rows("SELECT extension, rank, percent FROM ranks_by_extension ORDER BY 1, 2"),
              (std::vector<QVariantList>{{"c", 1, 25.0}, {"c", 2, 75.0}, {"k", 1, 100.0}}));
}

TEST_F(TestRankingTest, CombinedSeriesRanksPicturesOverAllLetters) {
    run_series(kCombined);
    EXPECT_EQ(fx.rows("SELECT pname, rank FROM ranks ORDER BY 1"),
              (std::vector<QVariantList>{{"IMG001", 2}, {"IMG002", 1}, {"IMG004", 2}, {"IMG005", 2}}));
    // One rank per picture: one of four pictures at rank 1 gives 25, and the other three at rank 2
    // give 75.
    EXPECT_EQ(overall(), (std::vector<std::pair<int, float>>{{1, 25.0f}, {2, 75.0f}}));
}

TEST_F(TestRankingTest, EmptyTempRanksNothing) {
    // With no candidates, both series still run through and leave no overall ranks.
    q.delete_all_from("temp");
    run_series(kSeparate);
    EXPECT_TRUE(overall().empty());
    run_series(kCombined);
    EXPECT_TRUE(overall().empty());
}

TEST_F(TestRankingTest, UnknownNamesAreRefused) {
    EXPECT_THROW(q.run_saved_query("t02: nothing"), DatabaseError);
    EXPECT_THROW(q.delete_all_from("cells"), DatabaseError);
    EXPECT_THROW(q.delete_all_from("temp; DROP TABLE cells"), DatabaseError);
    // Six standard cells plus the two from SetUp: none of the refused calls removed a row.
    EXPECT_EQ(fx.scalar("SELECT count(*) FROM cells").toInt(), 8);
}

}  // namespace
}  // namespace tavrin
