/*
 * Tests the small shared helpers: larger and smaller, size_order on 1-based grids and spot tables,
 * the line reader, the 80-byte path record, isnum, set_bit and the progress fill width. Each case
 * pins an edge that callers rely on. Examples are stable ordering, line ends with no final empty
 * line, and the refusal of paths that do not fit.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "shared/helpers/isnum.h"
#include "shared/helpers/min_max.h"
#include "shared/helpers/progress_width.h"
#include "shared/helpers/read_a_line.h"
#include "shared/helpers/set_bit.h"
#include "shared/helpers/size_order.h"
#include "shared/helpers/string_to_bytes.h"

using namespace tavrin;

TEST(MinMax, LargerAndSmaller) {
    EXPECT_EQ(larger(3, 5), 5);
    EXPECT_EQ(larger(-2, -7), -2);
    EXPECT_EQ(smaller(3, 5), 3);
    EXPECT_EQ(smaller(-2, -7), -7);
    EXPECT_EQ(larger(4, 4), 4);
    EXPECT_EQ(smaller(4, 4), 4);
}

namespace {

// Copies row vectors into a Grid indexed from 1; rows must hold at least one row, since the column
// count is taken from the first.
Grid<Single> table_of(const std::vector<std::vector<Single>>& rows) {
    Grid<Single> g(int(rows.size()), int(rows.front().size()));
    for (int r = 1; r <= g.rows(); ++r)
        for (int c = 1; c <= g.cols(); ++c) g(r, c) = rows[size_t(r - 1)][size_t(c - 1)];
    return g;
}

}  // namespace

TEST(SizeOrder, DirectionAndStability) {
    struct Case {
        const char* AorD;
        std::vector<std::vector<Single>> in, out;
    };
    // Only the exact lower-case word "descending" sorts downward; any other word, the empty one
    // included, sorts upward.
    const std::vector<Case> cases = {
        {"ascending", {{3, 0}, {1, 0}, {2, 0}}, {{1, 0}, {2, 0}, {3, 0}}},
        {"descending", {{3, 0}, {1, 0}, {2, 0}}, {{3, 0}, {2, 0}, {1, 0}}},
        {"Descending", {{3, 0}, {1, 0}, {2, 0}}, {{1, 0}, {2, 0}, {3, 0}}},  // only the exact word
        {"", {{3, 0}, {1, 0}, {2, 0}}, {{1, 0}, {2, 0}, {3, 0}}},
        // Equal keys keep their order, either way.
        {"ascending", {{2, 1}, {1, 2}, {2, 3}, {1, 4}}, {{1, 2}, {1, 4}, {2, 1}, {2, 3}}},
        {"descending", {{2, 1}, {1, 2}, {2, 3}, {1, 4}}, {{2, 1}, {2, 3}, {1, 2}, {1, 4}}},
    };
    for (const Case& c : cases) {
        Grid<Single> t = table_of(c.in);
        // Arguments: the table, how many rows take part, how many columns move with each row, and
        // the key column.
        size_order(t, t.rows(), 2, 1, c.AorD);
        EXPECT_EQ(t, table_of(c.out)) << c.AorD;
    }
}

TEST(SizeOrder, ColumnsBeyondColsAStayAndRowsBeyondNAStay) {
    Grid<Single> t = table_of({{3, 30, 300, 3000, 1}, {1, 10, 100, 1000, 2}, {2, 20, 200, 2000, 3}, {0, 0, 0, 0, 4}});
    size_order(t, 3, 4, 1, "ascending");
    // Rows 1 to 3 are sorted on column 1 (3, 1, 2 becomes 1, 2, 3), carrying columns 1 to 4 with
    // them. Column 5 keeps 1, 2, 3 in place, and row 4 is untouched.
    EXPECT_EQ(t, table_of({{1, 10, 100, 1000, 1}, {2, 20, 200, 2000, 2}, {3, 30, 300, 3000, 3}, {0, 0, 0, 0, 4}}));
}

TEST(SizeOrder, KeyColumnOtherThanFirstAndDegenerateCalls) {
    Grid<Single> t = table_of({{1, 5}, {2, 9}, {3, 7}});
    size_order(t, 3, 2, 2, "descending");
    EXPECT_EQ(t, table_of({{2, 9}, {3, 7}, {1, 5}}));

    const Grid<Single> before = t;
    size_order(t, 1, 2, 1, "ascending");  // one row
    size_order(t, 0, 2, 1, "ascending");
    size_order(t, 3, 1, 2, "ascending");  // key column would not move with its row
    EXPECT_EQ(t, before);
    // Clipped to three rows and two columns, an ascending sort on column 1 turns 2, 3, 1 back into
    // 1, 2, 3.
    size_order(t, 50, 9, 1, "ascending");  // held to the table's size
    EXPECT_EQ(t, table_of({{1, 5}, {2, 9}, {3, 7}}));
}

TEST(SizeOrder, SpotTableByScore) {
    SpotTable spots;
    spots[1] = {0.5f, 1, 1, 1, 0};
    spots[2] = {0.9f, 2, 2, 2, 0};
    spots[3] = {0.7f, 3, 3, 3, 1};
    spots.spot_count = 3;
    // Spots are numbered from 1 and sorted on their first field, the score. The order 0.9, 0.7,
    // 0.5 puts the rows as 2, 3, 1, and each spot's excluded flag moves with it.
    size_order(spots, spots.spot_count, 5, 1, "descending");
    EXPECT_EQ(spots[1].row, 2);
    EXPECT_EQ(spots[2].row, 3);
    EXPECT_EQ(spots[2].excluded, 1);
    EXPECT_EQ(spots[3].row, 1);
}

namespace {

std::vector<std::string> lines_of(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    std::string_view line;
    while (read_a_line(bytes, pos, line)) lines.emplace_back(line);
    return lines;
}

}  // namespace

// The one line reader of the results intake and the body-model file.
TEST(ReadALine, LineEnds) {
    using L = std::vector<std::string>;
    using namespace std::string_view_literals;
    EXPECT_EQ(lines_of("ab\r\ncd"), (L{"ab", "cd"}));
    EXPECT_EQ(lines_of("ab\ncd\n"), (L{"ab", "cd"}));          // lone LF ends a line too
    EXPECT_EQ(lines_of("ab\rcd"), (L{"ab", "cd"}));            // a lone CR keeps the next character
    EXPECT_EQ(lines_of("ab\0cd"sv), (L{"ab", "cd"}));          // NUL like CR
    EXPECT_EQ(lines_of("ab\0\ncd"sv), (L{"ab", "cd"}));
    // Leading empty lines are kept; only the end of the text yields no further line.
    EXPECT_EQ(lines_of("\r\n\r\nx"), (L{"", "", "x"}));
    EXPECT_EQ(lines_of("ab\r\n\r\ncd\r\n"), (L{"ab", "", "cd"}));  // no empty line after the last end
    EXPECT_EQ(lines_of("ab\r"), (L{"ab"}));
    EXPECT_EQ(lines_of("a, b 1.5\r\n"), (L{"a, b 1.5"}));
    EXPECT_EQ(lines_of("caf\xc3\xa9\r\n"), (L{"caf\xc3\xa9"}));  // bytes as they are: the callers decode UTF-8
    EXPECT_EQ(lines_of(""), L{});
}

TEST(StringToBytes, FileSystemBytesZeroPadded) {
    // A short path fills the record with its bytes, followed by zeros up to 80.
    std::optional<Record80> r = string_to_bytes("abc");
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)[0], 97);
    EXPECT_EQ((*r)[1], 98);
    EXPECT_EQ((*r)[2], 99);
    for (size_t k = 3; k < 80; ++k) EXPECT_EQ((*r)[k], 0) << k;

    r = string_to_bytes(QString(80, QLatin1Char('x')));
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)[79], 'x');  // exactly 80: no terminating zero

    // The fingerprint writer opens the path it gets: a folder named with an accent
    // must reach it in the file system's bytes.
    r = string_to_bytes(QString::fromUtf8("caf\xc3\xa9/x"));
    ASSERT_TRUE(r);
    // Comparing as a C string works because the zero padding ends it right after the path's own
    // bytes.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(r->data())), QFile::encodeName(QString::fromUtf8("caf\xc3\xa9/x")));
}

TEST(StringToBytes, TooLongOrNulDoesNotFit) {
    EXPECT_FALSE(string_to_bytes(QString(81, QLatin1Char('x'))));
    EXPECT_FALSE(string_to_bytes(QString(40, QChar(0x20ac))));  // 40 characters, 120 bytes
    // An embedded NUL is refused, since a reader taking the record as a C string would stop at
    // that byte.
    EXPECT_FALSE(string_to_bytes(QStringLiteral("ab") + QChar(0) + QStringLiteral("c")));
}

// Only an ASCII digit as the first character counts; a leading space or minus sign does not.
TEST(IsNum, FirstCharacterOnly) {
    EXPECT_TRUE(isnum("7a"));
    EXPECT_TRUE(isnum("0"));
    EXPECT_TRUE(isnum("9 lives"));
    EXPECT_FALSE(isnum("a7"));
    EXPECT_FALSE(isnum(""));
    EXPECT_FALSE(isnum(" 7"));
    EXPECT_FALSE(isnum("-7"));
    EXPECT_FALSE(isnum(QStringLiteral("\u0663")));  // other scripts' digits are not digits here
}

TEST(SetBit, ElementsAndSignBit) {
    // Each Long holds 32 bits: bit 31 is the top bit of element 0, and bit 32 is the lowest bit of
    // element 1.
    std::vector<Long> bits(2, 0);
    EXPECT_TRUE(set_bit(bits, 0));
    EXPECT_EQ(bits[0], 1);
    EXPECT_TRUE(set_bit(bits, 31));
    EXPECT_EQ(std::uint32_t(bits[0]), 0x80000001u);
    EXPECT_TRUE(set_bit(bits, 32));
    EXPECT_EQ(bits[1], 1);
    EXPECT_TRUE(set_bit(bits, 63));
    EXPECT_EQ(std::uint32_t(bits[1]), 0x80000001u);
    // Outside the array: nothing written.
    EXPECT_FALSE(set_bit(bits, 64));
    EXPECT_FALSE(set_bit(bits, -1));
    EXPECT_EQ(std::uint32_t(bits[0]), 0x80000001u);
    EXPECT_EQ(std::uint32_t(bits[1]), 0x80000001u);
}

TEST(ProgressWidth, FractionOfInnerWidth) {
    // The values follow width × (0.01 + 0.98 × fraction), with the fraction held to 0..1 and NaN
    // taken as 0. For example, 0.25 gives 0.255 × 200 = 51.
    EXPECT_DOUBLE_EQ(progress_fill_width(0.5, 200), 100);
    EXPECT_DOUBLE_EQ(progress_fill_width(0.25, 200), 51);  // 25.5 %
    EXPECT_DOUBLE_EQ(progress_fill_width(0, 200), 2);
    EXPECT_DOUBLE_EQ(progress_fill_width(1, 200), 198);
    EXPECT_DOUBLE_EQ(progress_fill_width(3.7, 200), 198);  // held inside the frame
    EXPECT_DOUBLE_EQ(progress_fill_width(-1, 200), 2);
    EXPECT_DOUBLE_EQ(progress_fill_width(std::nan(""), 200), 2);
}
