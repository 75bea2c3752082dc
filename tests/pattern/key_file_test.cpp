/*
 * Tests the key file reader. A file starts with a header of the point count and 128. Each key
 * point then has a line of four location numbers and seven descriptor lines: six of 20 values and
 * one of 8. The builders write such text with either line ending. The cases cover bracketed items,
 * the 1000-point cap, blank or short descriptor lines, and the errors reported for broken files.
 */
#include <gtest/gtest.h>

#include <string>
#include "pattern/key_file.h"

namespace {

using namespace tavrin;

std::string descriptor_lines(int first_value, const char* eol = "\r\n") {
    std::string s;
    int v = first_value;
    for (int line = 0; line < 7; ++line) {
        // 6 × 20 + 8 = 128 values, consecutive from first_value and wrapped at 256.
        const int n = line < 6 ? 20 : 8;
        for (int i = 0; i < n; ++i) s += (i ? " " : "") + std::to_string(v++ % 256);
        s += eol;
    }
    return s;
}

std::string key_text(int declared, int written, const char* eol = "\r\n") {
    std::string s = std::to_string(declared) + " 128" + eol;
    // Key point k has location (k + 0.5, 7.25, 1.6, -0.5) and descriptor values k, k + 1 and so
    // on. Passing a declared count above written builds a file that ends early.
    for (int k = 0; k < written; ++k) s += std::to_string(k) + ".5 7.25 1.6 -0.5" + eol + descriptor_lines(k, eol);
    return s;
}

TEST(SplitOnSpaces, KeepsPlainItemsInOrder) {
    struct Case {
        std::string line;
        std::vector<std::string> items;
    };
    // Items starting with [ or ending with ] are dropped one by one: "[1 2 3]" keeps only 2, while
    // "x]y" stays because it neither starts with [ nor ends with ].
    for (const Case& c : std::vector<Case>{{"1 2 3", {"1", "2", "3"}},
                                           {"  1   2 ", {"1", "2"}},
                                           {"", {}},
                                           {"   ", {}},
                                           {"[1 2 3]", {"2"}},
                                           {"a [b c] d", {"a", "d"}},
                                           {"x]y [", {"x]y"}}}) {
        const auto got = split_on_spaces(c.line);
        EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.items) << '"' << c.line << '"';
    }
}

TEST(KeyFile, ReadsEveryKeyPoint) {
    for (const char* eol : {"\r\n", "\n"}) {
        KeyFile f;
        QString error;
        ASSERT_TRUE(parse_key_file(key_text(3, 3, eol), f, error)) << error.toStdString();
        ASSERT_EQ(f.keys.size(), 3u);
        EXPECT_EQ(f.keys[2].location, (std::array<double, 4>{2.5, 7.25, 1.6, -0.5}));
        // Key 2 starts at 2, so entry 127 holds 129 without wrapping.
        EXPECT_EQ(f.keys[2].descriptor[0], 2);
        EXPECT_EQ(f.keys[2].descriptor[127], 129);
        EXPECT_EQ(f.keys[1].descriptor[20], 21);
    }
}

TEST(KeyFile, CountAboveOneThousandReadsOneThousand) {
    KeyFile f;
    QString error;
    ASSERT_TRUE(parse_key_file(key_text(1500, 1000), f, error)) << error.toStdString();
    EXPECT_EQ(f.declared_count, 1500);
    // Parsing stops after 1000 points, so only 1000 need be written, while declared_count keeps
    // the header's 1500.
    EXPECT_EQ(f.keys.size(), 1000u);
}

TEST(KeyFile, BlankDescriptorLineCountsAndShortLinesFillWhatTheyHave) {
    // The seven descriptor lines are one blank, five full lines each with a 21st value, and one
    // short line. The blank still counts as a line and leaves entries 0..19 at zero.
    std::string text = "1 128\r\n1 2 3 4\r\n   \r\n";
    for (int line = 0; line < 5; ++line) text += "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 99\r\n";  // one extra
    text += "2.5 3.5 [7] -1\r\n";
    KeyFile f;
    QString error;
    ASSERT_TRUE(parse_key_file(text, f, error)) << error.toStdString();
    const auto& d = f.keys[0].descriptor;
    EXPECT_EQ(d[0], 0);
    EXPECT_EQ(d[19], 0);
    EXPECT_EQ(d[20], 1);
    EXPECT_EQ(d[119], 1);
    // 2.5 rounds to 2 and 3.5 to 4.
    EXPECT_EQ(d[120], 2);  // fractions round halves to even
    EXPECT_EQ(d[121], 4);
    EXPECT_EQ(d[122], -1);
    // The bracketed 7 is dropped, so -1 lands at 122; entries the short line does not reach stay
    // 0.
    EXPECT_EQ(d[123], 0);
}

TEST(KeyFile, RefusesBrokenFiles) {
    struct Case {
        std::string text;
        const char* message;
    };
    for (const Case& c : std::vector<Case>{{"", "empty"},
                                           {"many 128\r\n", "count"},
                                           {"-2 128\r\n", "count"},
                                           {key_text(3, 2), "ends after 2 of its 3"},
                                           {key_text(1, 1).substr(0, 40), "ends inside key point 1"},
                                           {"1 128\r\n1 2 3\r\n", "row, column, scale"},
                                           {"1 128\r\n1 2 x 4\r\n", "\"x\" is not a number"}}) {
        KeyFile f;
        QString error;
        EXPECT_FALSE(parse_key_file(c.text, f, error)) << c.message;
        EXPECT_TRUE(error.contains(c.message)) << error.toStdString();
    }
    KeyFile empty;
    QString error;
    // A count of zero is valid and yields no key points.
    EXPECT_TRUE(parse_key_file("0 128\r\n", empty, error));
    EXPECT_TRUE(empty.keys.empty());
}

}  // namespace
