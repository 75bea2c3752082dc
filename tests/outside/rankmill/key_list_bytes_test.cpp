#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "outside/rankmill/descriptor_search.h"
#include "outside/rankmill/key_list_bytes.h"

namespace {

using tavrin::Long;
using namespace tavrin::rankmill;

KeyList random_list(unsigned seed, int n, Long largest) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> pos(0, 250), turn(-4, 4);
    std::uniform_int_distribution<Long> value(0, largest);
    std::vector<double> loc(size_t(n) * 4);
    std::vector<Long> desc(size_t(n) * kDescriptorLength);
    for (int i = 0; i < n; ++i) {
        loc[size_t(i)] = pos(rng);
        loc[size_t(i + n)] = pos(rng);
        loc[size_t(i + 2 * n)] = 1 + pos(rng) / 50;
        loc[size_t(i + 3 * n)] = turn(rng);
    }
    if (n > 2) {
        loc[0] = std::nan("");           // no usable place
        loc[size_t(3 * n + 1)] = INFINITY;  // no usable turn
    }
    for (Long& v : desc) v = value(rng);
    return make_key_list(n, loc.data(), desc.data());
}

std::string bytes_of(const KeyList& k) {
    std::string out;
    append_key_list_bytes(k, out);
    return out;
}

// What a list read back must share with the list it was written from (or read into
// another): everything but the 16-bit copy, which a read may leave out.
void expect_same_key_points(const KeyList& got, const KeyList& want) {
    EXPECT_EQ(bytes_of(got), bytes_of(want));
    EXPECT_EQ(got.count, want.count);
    EXPECT_EQ(got.small_values, want.small_values);
    EXPECT_EQ(got.bytes, want.bytes);
    EXPECT_EQ(got.by_turn.index, want.by_turn.index);
    EXPECT_EQ(got.by_turn.row, want.by_turn.row);
    EXPECT_EQ(got.by_turn.col, want.by_turn.col);
    EXPECT_EQ(got.by_turn.log2_scale, want.by_turn.log2_scale);
}

TEST(KeyListBytes, ReadBackIsTheListThatWasKept) {
    // Descriptors kept as bytes, as 16 bits, as floats; no key points.
    for (const KeyList& list :
         {random_list(1, 37, 255), random_list(5, 30, 2000), random_list(2, 20, 100000), random_list(3, 0, 255)}) {
        const std::string bytes = bytes_of(list);
        KeyList back;
        ASSERT_TRUE(key_list_from_bytes(bytes.data(), bytes.size(), back));
        expect_same_key_points(back, list);
        if (!back.packed.empty() || list.bytes.empty()) {
            EXPECT_EQ(back.packed, list.packed);
        }
        // Every search unit gives the same on the list read back, with or without
        // its 16-bit copy.
        const Neighbourhood near{true, 100, 0.8, 1.0};
        const auto x = nearest_few(list, list, near, 2, SearchUnit::Plain);
        for (SearchUnit unit : {SearchUnit::Best, SearchUnit::Plain, SearchUnit::Avx2, SearchUnit::Avx512}) {
            const auto y = nearest_few(back, back, near, 2, unit);
            ASSERT_EQ(x.size(), y.size());
            for (size_t k = 0; k < x.size(); ++k) {
                EXPECT_EQ(x[k].index, y[k].index);
                EXPECT_EQ(x[k].d2, y[k].d2);
            }
        }
    }
}

// A list read into one that held another (as a batch's slots are reused) is the
// list read into a new one.
TEST(KeyListBytes, ReadingIntoAUsedListLeavesNothingOfIt) {
    const KeyList lists[] = {random_list(7, 60, 255), random_list(8, 25, 2000), random_list(9, 0, 255),
                             random_list(10, 44, 100000), random_list(11, 31, 255)};
    KeyList reused;
    for (const KeyList& list : lists) {
        const std::string bytes = bytes_of(list);
        KeyList fresh;
        ASSERT_TRUE(key_list_from_bytes(bytes.data(), bytes.size(), fresh));
        ASSERT_TRUE(key_list_from_bytes(bytes.data(), bytes.size(), reused));
        expect_same_key_points(reused, fresh);
        EXPECT_EQ(reused.packed, fresh.packed);
    }
}

TEST(KeyListBytes, DamagedOrForeignBytesAreRefused) {
    const std::string good = bytes_of(random_list(4, 25, 255));
    // Offsets in the head: layout, sectors, count, usable, small, sector starts.
    auto with_int = [&](size_t offset, std::int32_t v) {
        std::string b = good;
        std::memcpy(b.data() + offset, &v, sizeof v);
        return b;
    };
    const size_t index_at = good.size() - 25 * 128 - 2 * 25 * 8 - 4;  // the last usable key point's index
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"one byte short", good.substr(0, good.size() - 1)},
        {"one byte more", good + '\0'},
        {"another layout", with_int(0, std::int32_t(kKeyListLayout + 1))},
        {"another sector count", with_int(4, kTurnSectors * 2)},
        {"a negative count", with_int(8, -1)},
        {"more usable than keys", with_int(12, 26)},
        {"sector starts going back", with_int(20 + 4 * 3, 999)},
        {"an index past the keys", with_int(index_at, 25)},
    };
    for (const auto& c : cases) {
        KeyList out;
        EXPECT_FALSE(key_list_from_bytes(c.bytes.data(), c.bytes.size(), out)) << c.what;
    }
}

}  // namespace
