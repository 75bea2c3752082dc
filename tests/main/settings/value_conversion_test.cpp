/*
 * Checks the value helpers behind settings parsing. round_to<T> rounds half to even and gives an
 * empty optional when the rounded value falls outside T. parse_number reads C-locale numbers with
 * optional surrounding spaces and sign, and rejects commas, trailing text, doubled signs, inf,
 * nan, overflow and hex. to_boolean and variant_boolean accept True or False in any case, or a
 * number where non-zero is true.
 */
#include <gtest/gtest.h>

#include "main/settings/value_conversion.h"

using namespace tavrin;

TEST(ValueConversion, RoundHalfToEvenWithinRange) {
    EXPECT_EQ(round_to<Integer>(0.5), Integer(0));
    EXPECT_EQ(round_to<Integer>(1.5), Integer(2));
    EXPECT_EQ(round_to<Integer>(2.5), Integer(2));
    EXPECT_EQ(round_to<Integer>(-2.5), Integer(-2));
    EXPECT_EQ(round_to<Integer>(-3.5), Integer(-4));
    EXPECT_EQ(round_to<Integer>(2.4999), Integer(2));
    EXPECT_EQ(round_to<Integer>(32767.4), Integer(32767));
    // The range check is made after rounding: 32767.5 goes to the even 32768, which is past the
    // Integer maximum, while -32768.5 goes to the even -32768, which is in range.
    EXPECT_FALSE(round_to<Integer>(32767.5));  // rounds to 32768
    EXPECT_EQ(round_to<Integer>(-32768.5), Integer(-32768));
    EXPECT_EQ(round_to<Byte>(255.5), std::nullopt);
    EXPECT_EQ(round_to<Byte>(-0.5), Byte(0));
    // -0.5 rounds to 0 and fits a Byte, but -0.6 rounds to -1, which does not.
    EXPECT_FALSE(round_to<Byte>(-0.6));
    EXPECT_EQ(round_to<Long>(2147483647.0), Long(2147483647));
    EXPECT_FALSE(round_to<Long>(2147483648.0));
}

TEST(ValueConversion, NumbersInTheCLocale) {
    EXPECT_EQ(parse_number("1.5"), 1.5);
    EXPECT_EQ(parse_number(" -2 "), -2.0);
    EXPECT_EQ(parse_number("+3"), 3.0);
    EXPECT_EQ(parse_number(".25"), 0.25);
    EXPECT_EQ(parse_number("1e2"), 100.0);
    for (const char* bad : {"", " ", "1,5", "abc", "1.5x", "+-1", "++1", "inf", "nan", "1e400", "0x10"})
        EXPECT_FALSE(parse_number(QString::fromLatin1(bad))) << bad;
}

TEST(ValueConversion, Booleans) {
    EXPECT_EQ(to_boolean("True"), true);
    EXPECT_EQ(to_boolean("fALSE"), false);
    EXPECT_EQ(to_boolean("-1"), true);
    EXPECT_EQ(to_boolean("0.0"), false);
    EXPECT_FALSE(to_boolean("yes"));
    EXPECT_FALSE(to_boolean(""));
    EXPECT_EQ(variant_boolean(QVariant(1)), true);
    EXPECT_EQ(variant_boolean(QVariant(QStringLiteral("False"))), false);
    EXPECT_FALSE(variant_boolean(QVariant()));
}
