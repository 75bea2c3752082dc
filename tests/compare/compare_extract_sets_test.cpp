// compare_extract_sets: which pairs are scored, which score a line carries, and that a
// pair without a score gets no line.
#include <gtest/gtest.h>

#include "compare/compare_extract_sets.h"
#include "compare/pair_workers.h"
#include "support/hand_extract.h"

using namespace tavrin;
using namespace tavrin::testing;

namespace {

// One callback call of compare_extract_sets: the two names and the score, kept in the order the
// calls came.
struct Line {
    QString first, second;
    double score;
};

struct Sets : ::testing::Test {
    // Three pending extracts p0 to p2 are built from random spot patterns with a fixed seed, so
    // every run sees the same data. Library L0 is pattern 1 moved by (4, -6) and L1 is pattern 2
    // as it is, so p1/L0 and p2/L1 are same-animal pairs.
    void SetUp() override {
        std::mt19937 rng(21);
        HandExtractOptions o;
        o.stripes = true;
        for (int i = 0; i < 3; ++i) {
            const auto spots = random_spots(60, rng, 12, true);
            patterns.push_back(spots);
            pending.add(QString("p%1").arg(i)) = hand_extract(spots, dot_picture(spots), o);
        }
        library.add("L0") = hand_extract(moved_spots(patterns[1], 4, -6), dot_picture(moved_spots(patterns[1], 4, -6)), o);
        library.add("L1") = hand_extract(patterns[2], dot_picture(patterns[2]), o);
    }
    // The empty braces pass a default for the argument after the callback. A null workers pointer
    // is the one-thread case the refill test sets against four workers.
    std::vector<Line> run(const ExtractSet& a, const ExtractSet& b, ComparatorKind kind, PairLineRule rule,
                          PairWorkers* workers = nullptr) {
        std::vector<Line> lines;
        compare_extract_sets(
            a, b, kind, rule, [&](const QString& x, const QString& y, double s) { lines.push_back({x, y, s}); }, {},
            workers);
        return lines;
    }
    std::vector<std::vector<HandSpot>> patterns;
    ExtractSet pending, library;
};

}  // namespace

TEST_F(Sets, EveryOrderedPairOfDifferentNamesOnce) {
    // Three names against themselves give 3 × 2 = 6 ordered pairs.
    const auto pp = run(pending, pending, ComparatorKind::Dots, {true, false});
    ASSERT_EQ(pp.size(), 6u);
    for (const auto& l : pp) EXPECT_NE(l.first, l.second);
    const auto pl = run(pending, library, ComparatorKind::Stripes, {true, true});
    // Pending is the outer loop and library the inner, so the lines run p0/L0, p0/L1, p1/L0,
    // p1/L1, and so on. Index 3 pairs p1 with L1, which comes from a different pattern.
    ASSERT_EQ(pl.size(), 6u);
    EXPECT_EQ(pl[2].first, "p1");
    EXPECT_EQ(pl[2].second, "L0");
    EXPECT_GT(pl[2].score, 0.9);  // the same animal, moved
    EXPECT_LT(pl[3].score, 0.5);
}

TEST_F(Sets, LineRuleFollowsTheLettersAndTheThresholds) {
    struct Case {
        PairLineRule rule;
        bool compared;
        double s1, s2;
        std::optional<double> line;
    };
    // Row by row: the first flag passes s1. A score of exactly -1.0 means no correlation, and then
    // s2 stands in only when the second flag is set. With only the second flag, s2 = 0.0 gives no
    // line. Since -0.999 is not -1.0, it is written as it stands. Both flags off also give
    // nothing.
    const Case cases[] = {
        {{true, false}, true, 0.3, 0.8, 0.3},
        {{true, true}, true, -1.0, 0.4, 0.4},        // no correlation: the overlay stands in
        {{true, false}, true, -1.0, 0.4, std::nullopt},
        {{false, true}, true, 0.3, 0.0, std::nullopt},
        {{false, true}, true, 0.3, 0.7, 0.7},
        {{true, true}, true, -0.999, 0.0, -0.999},
        {{true, true}, false, 0.3, 0.7, std::nullopt},  // a failed call writes nothing
        {{false, false}, true, 0.3, 0.7, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(pair_line_score(c.rule, c.compared, c.s1, c.s2), c.line);
}

TEST_F(Sets, DotCaseWithOnlyTheSpotLetterWritesNothing) {
    // The Dots comparator gives no second score, so a rule taking only the second writes no line.
    // The Stripes comparator writes all 3 × 2 lines.
    EXPECT_TRUE(run(pending, library, ComparatorKind::Dots, {false, true}).empty());
    EXPECT_EQ(run(pending, library, ComparatorKind::Stripes, {false, true}).size(), 6u);
}

TEST_F(Sets, AFailedPairGetsNoLineAndDoesNotCarryTheLastScore) {
    ExtractSet b;
    // Extract indices start at 1: "broken" is extract 2 of b, a copy of L1's extract.
    b.add("good") = library.extract(1);
    b.add("broken") = library.extract(1);
    b.add("good2") = library.extract(2);
    // const_cast is needed because extract() returns a const reference.
    const_cast<ComparatorExtract&>(b.extract(2)).spot_count = 500;  // does not fit the arguments
    const auto lines = run(pending, b, ComparatorKind::Stripes, {true, true});
    // Three pending against the two good extracts give 6 lines. A failed pair must not reuse the
    // score of the pair before it.
    ASSERT_EQ(lines.size(), 6u);
    for (const auto& l : lines) EXPECT_NE(l.second, "broken");
}

// The comparators' caches are checked once per set-by-set comparison; the driver refills
// a library set's slots in place for the next batch, which must be scored afresh in
// both orders, on one thread and on several.
TEST_F(Sets, SlotsRefilledInPlaceForTheNextBatchAreScoredAfresh) {
    PairWorkers four(4);
    for (PairWorkers* workers : {static_cast<PairWorkers*>(nullptr), &four}) {
        ExtractSet batch;
        batch.add("L0") = library.extract(1);
        batch.add("L1") = library.extract(2);
        // Both orders are scored before the refill, so either direction could hold state from this
        // batch.
        run(pending, batch, ComparatorKind::Stripes, {true, true}, workers);
        run(batch, pending, ComparatorKind::Stripes, {true, true}, workers);
        // The next batch: the same slots, the extracts swapped.
        const Long* const first_slot = batch.extract(1).block_means.data();
        batch.clear();
        batch.add("L1") = library.extract(2);
        batch.add("L0") = library.extract(1);
        // This proves the refill really reuses slot 1's storage, not a new allocation.
        ASSERT_EQ(batch.extract(1).block_means.data(), first_slot);
        // fresh holds the same extracts in the same order in new storage. Its lines are the
        // reference a score kept from the earlier batch would differ from.
        ExtractSet fresh;
        fresh.add("L1") = library.extract(2);
        fresh.add("L0") = library.extract(1);
        for (const bool pending_first : {true, false}) {
            const auto refilled = pending_first ? run(pending, batch, ComparatorKind::Stripes, {true, true}, workers)
                                                : run(batch, pending, ComparatorKind::Stripes, {true, true}, workers);
            const auto expected = pending_first ? run(pending, fresh, ComparatorKind::Stripes, {true, true}, workers)
                                                : run(fresh, pending, ComparatorKind::Stripes, {true, true}, workers);
            ASSERT_EQ(refilled.size(), expected.size());
            for (size_t i = 0; i < refilled.size(); ++i) {
                EXPECT_EQ(refilled[i].first, expected[i].first);
                EXPECT_EQ(refilled[i].second, expected[i].second);
                // Exact equality: the same inputs must give identical scores.
                EXPECT_EQ(refilled[i].score, expected[i].score) << refilled[i].first.toStdString() << " "
                                                                << refilled[i].second.toStdString();
            }
        }
    }
}

TEST(ComparatorKindOf, StripesOnlyWithoutAllGreen) {
    // Only the exact lower-case stripe names with all_green false give Stripes. all_green, any
    // other pattern or other letter case give Dots.
    EXPECT_EQ(comparator_kind("black_stripe", false), ComparatorKind::Stripes);
    EXPECT_EQ(comparator_kind("white_stripe", false), ComparatorKind::Stripes);
    EXPECT_EQ(comparator_kind("white_stripe", true), ComparatorKind::Dots);
    EXPECT_EQ(comparator_kind("black_dots", false), ComparatorKind::Dots);
    EXPECT_EQ(comparator_kind("Black_stripe", false), ComparatorKind::Dots);
}

TEST(ComparatorLayout, FileBytesGoToTheirArgumentPositions) {
    std::vector<Byte> means(4096);
    // 4096 bytes are 64 × 64 block means. The values i % 251 make neighbouring positions differ,
    // so a wrong mapping shows.
    for (int i = 0; i < 4096; ++i) means[size_t(i)] = Byte(i % 251);
    // Spot bytes come in fours, score minus one, row, column and type, as compnew_of in the
    // new-style test writes them. So score 11 comes from byte 10 and score 1 from byte 0.
    const Byte spots[] = {10, 20, 30, 3, 0, 1, 2, 1};
    const Byte seeds[] = {1, 2, 1};
    std::array<Long, fiducial::kMapLongs> top{}, bot{};
    top[5] = -1;
    bot[7] = 42;
    ComparatorExtract e;
    ASSERT_TRUE(to_comparator_layout({means.data(), 2, spots, 4, 1, seeds, top.data(), bot.data()}, e));
    // Block (a, b) = (2, 3): byte 64*1 + 2 of the file, Long 1 + 64*2 of the argument.
    EXPECT_EQ(e.block_means[1 + 64 * 2], means[64 + 2]);
    EXPECT_EQ(e.spot_scores[0], 11);
    EXPECT_EQ(e.spot_scores[1], 1);
    EXPECT_EQ(e.spot_types[0], 3);
    // Seed bytes are laid out with stride 9: byte k of seed s goes to s + 9k, so the second byte,
    // 2, of the one seed lands at 9.
    EXPECT_EQ(e.seeds[0 + 9 * 1], 2);
    EXPECT_EQ(e.top_map[5], -1);
    EXPECT_EQ(e.bot_map[7], 42);

    ComparatorExtract untouched;
    // Both calls must return false: one asks for 201 spots where 2 are given, the other for 10
    // seeds where 1 is given.
    EXPECT_FALSE(to_comparator_layout({means.data(), 201, spots, 4, 0, seeds, top.data(), nullptr}, untouched));
    EXPECT_FALSE(to_comparator_layout({means.data(), 2, spots, 3, 10, seeds, top.data(), nullptr}, untouched));
}
