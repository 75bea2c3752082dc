#include <gtest/gtest.h>

#include "support/old_and_keys_rates.h"

using namespace tavrin::testing;

// 50 synthetic animals by 3 sightings (shift up to 8 cells, small turn and zoom,
// noise, brightness trend, 10-30 % masked): the best match of almost every sighting
// is another sighting of the same animal (old-style 99-100 %, key points 100 % over
// seeds 1 to 8). The bounds sit below the measured rates (bench/old_and_keys prints
// them) so the test is stable.
TEST(OldAndKeysAccuracy, RankOneOnSyntheticDottedAnimals) {
    SyntheticOptions o;
    o.kind = PatternKind::Dots;
    const RankOneRates r = old_and_keys_rank_one(make_synthetic_sightings(o));
    ASSERT_EQ(r.sightings, 150);
    EXPECT_GE(r.old_style_rate(), 0.93);
    EXPECT_GE(r.key_point_rate(), 0.93);
}

// Stripe key points look alike and heavily masked striped sightings keep few of them,
// so the key-point rate is lower there (98.7 % measured on this seed, 91-99 % over
// seeds 1 to 8; old-style 97-100 %).
TEST(OldAndKeysAccuracy, RankOneOnSyntheticStripedAnimals) {
    SyntheticOptions o;
    o.kind = PatternKind::Stripes;
    o.seed = 2;
    const RankOneRates r = old_and_keys_rank_one(make_synthetic_sightings(o));
    EXPECT_GE(r.old_style_rate(), 0.9);
    EXPECT_GE(r.key_point_rate(), 0.93);
}
