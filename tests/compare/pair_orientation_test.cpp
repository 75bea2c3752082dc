/*
 * Tests how a scored pair is oriented: pair_is_swapped decides from the results block, and in a
 * pending-pending block from the binary order of the names, whether the pair is swapped, and
 * tagged_score keeps that choice below the eighth decimal, where tagged_score_is_swapped reads it
 * back.
 */
#include <gtest/gtest.h>

#include "compare/pair_orientation.h"

using namespace tavrin;

TEST(PairOrientation, PendingCellAndTagFromTheBlock) {
    struct Case {
        ResultsBlock block;
        const char* first;
        const char* second;
        bool swapped;
    } cases[] = {
        {ResultsBlock::PendingLibrary, "A", "B", false},
        {ResultsBlock::None, "B", "A", false},  // before any header: pending-library
        {ResultsBlock::LibraryPending, "A", "B", true},
        {ResultsBlock::PendingPending, "A", "B", false},
        {ResultsBlock::PendingPending, "B", "A", true},
        {ResultsBlock::PendingPending, "a", "B", true},  // binary order: "B" < "a"
    };
    for (const Case& c : cases)
        EXPECT_EQ(pair_is_swapped(c.block, c.first, c.second), c.swapped) << c.first << " " << c.second;
}

TEST(PairOrientation, ScoreRoundedToEightDecimalsPlusTag) {
    // 0.25 rounds to 0.25000000; an unswapped pair adds 2e-9 and a swapped one 1e-9, giving
    // 0.250000002 and 0.250000001.
    EXPECT_DOUBLE_EQ(tagged_score(0.25, false), 0.250000002);
    EXPECT_DOUBLE_EQ(tagged_score(0.25, true), 0.250000001);
    EXPECT_DOUBLE_EQ(tagged_score(0.123456789, false), 0.12345679 + 2e-9);
    EXPECT_DOUBLE_EQ(tagged_score(4, true), 4.000000001);
}

TEST(PairOrientation, TagReadsBackAndFileOrderWinsATie) {
    for (double s : {0.25, 0.0909090909, 0.999999999, 4.0, 57.0, 1234.5678}) {
        EXPECT_FALSE(tagged_score_is_swapped(tagged_score(s, false))) << s;
        EXPECT_TRUE(tagged_score_is_swapped(tagged_score(s, true))) << s;
        // The unswapped tag is 1e-9 higher, so on equal rounded scores the unswapped pair ranks
        // first.
        EXPECT_GT(tagged_score(s, false), tagged_score(s, true));
    }
    // The tag never changes the eight-decimal score.
    EXPECT_LT(tagged_score(0.12345678, false), tagged_score(0.12345679, true));
}
