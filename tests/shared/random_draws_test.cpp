// Drawn numbers depend on the seed alone: the figures below hold under every compiler
// and standard library. Under libstdc++ they are also what its distributions give,
// so figures measured with those before stay as they were.
#include <gtest/gtest.h>
#include "shared/helpers/random_draws.h"

using namespace tavrin;

TEST(RandomDraws, AreFixedByTheSeed) {
    std::mt19937 rng(5489u);
    EXPECT_EQ(draw_unit(rng), 0.1354770042967805);
    EXPECT_EQ(draw_unit(rng), 0.8350085899945795);
    EXPECT_EQ(draw_unit(rng), 0.96886777112423139);
    EXPECT_EQ(draw_whole(rng, -3, 40), 37);
    EXPECT_EQ(draw_whole(rng, -3, 40), 6);
    EXPECT_EQ(draw_whole(rng, -3, 40), 24);
    NormalDraws normal(2, 3);
    EXPECT_EQ(normal(rng), 1.1579697280431458);
    EXPECT_EQ(normal(rng), 0.47006573602443114);  // the second of the pair, kept
    EXPECT_EQ(normal(rng), 3.7257149709967159);
    EXPECT_EQ(draw_exponential(rng, 0.5), 6.6984550727766923);
    EXPECT_EQ(draw_between(rng, 4, 252), 43.088043028486041);
}

#ifdef __GLIBCXX__
TEST(RandomDraws, AreWhatLibstdcxxDistributionsGive) {
    std::mt19937 ours(11), theirs(11);
    std::uniform_real_distribution<double> between(-0.05, 0.05);
    std::uniform_int_distribution<int> whole(70, 110), wide(-1000000, 2000000000);
    std::normal_distribution<double> normal(0, 4);
    std::exponential_distribution<double> exponential(1.0 / 30);
    NormalDraws our_normal(0, 4);
    for (int i = 0; i < 20000; ++i) {
        ASSERT_EQ(draw_between(ours, -0.05, 0.05), between(theirs)) << i;
        ASSERT_EQ(draw_whole(ours, 70, 110), whole(theirs)) << i;
        ASSERT_EQ(draw_whole(ours, -1000000, 2000000000), wide(theirs)) << i;
        ASSERT_EQ(our_normal(ours), normal(theirs)) << i;
        ASSERT_EQ(draw_exponential(ours, 1.0 / 30), exponential(theirs)) << i;
    }
}
#endif
