#include <gtest/gtest.h>

#include "support/old_and_keys_rates.h"

using namespace tavrin::testing;

// 50 synthetic animals by 3 sightings (shift up to 8 cells, small turn and zoom,
// noise, brightness trend, 10-30 % masked): the best match of almost every sighting
// is another sighting of the same animal. The bounds sit below the measured rates
// (bench/old_and_keys prints them) so the test is stable.
TEST(OldAndKeysAccuracy, RankOneOnSyntheticDottedAnimals) {
    SyntheticOptions o;
    o.kind = PatternKind::Dots;
    const RankOneRates r = old_and_keys_rank_one(make_synthetic_sightings(o));
    ASSERT_EQ(r.sightings, 150);
    EXPECT_GE(r.old_style_rate(), 0.93);
    EXPECT_GE(r.key_point_rate(), 0.93);
}

// Stripe key points look alike and heavily masked striped sightings keep few of them,
// so the key-point rate is a little lower there (99 % measured on this seed, 96-99 %
// over others).
TEST(OldAndKeysAccuracy, RankOneOnSyntheticStripedAnimals) {
    SyntheticOptions o;
    o.kind = PatternKind::Stripes;
    o.seed = 2;
    const RankOneRates r = old_and_keys_rank_one(make_synthetic_sightings(o));
    EXPECT_GE(r.old_style_rate(), 0.9);
    EXPECT_GE(r.key_point_rate(), 0.93);
}
