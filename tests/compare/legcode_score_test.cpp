#include <gtest/gtest.h>

#include <vector>
#include "compare/image_name.h"
#include "compare/legcode_score.h"

using namespace tavrin;

TEST(LegcodeScore, ShiftAndFixedScoreTable) {
    using V = std::vector<QString>;
    struct Case {
        V a, b;
        double shift, fixed;
    } cases[] = {
        {{"ab12"}, {"ab12"}, 4, 1},
        {{"ab12"}, {"b12"}, 3, 0.125},
        {{"b12"}, {"ab12"}, 3, 0},              // (3 - 3) / 6
        {{"abcd"}, {"xxab"}, 2, 0},             // overlap at a shift only
        {{"ABcd"}, {"abcd"}, 2, 0.5},           // case counts
        {{"a*c"}, {"a*c"}, 2, (3 + 2) / 6.0},   // "*" never matches
        {{"ab"}, {"abcdef"}, 2, 1},             // positions beyond b add nothing
        {{"abcdef"}, {"ab"}, 2, (6 + 2) / 12.0},
        {{"**"}, {"ab"}, 0, 0.5},               // no comparable position
        {{"zz99", "ab1x"}, {"qqqq", "ab12"}, 3, 0.75},  // best over all code pairs
        {{"ab12"}, {}, 0, 0},                   // a cell without codes scores 0
        {{}, {"ab12"}, 0, 0},
        {{""}, {"ab12"}, 0, 0},                 // an empty code adds nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(legcode_shift_score(c.a, c.b), c.shift) << c.a.size() << (c.a.empty() ? "" : c.a[0].toStdString());
        EXPECT_DOUBLE_EQ(legcode_fixed_score(c.a, c.b), c.fixed) << (c.a.empty() ? "" : c.a[0].toStdString());
    }
}

TEST(LegcodeScore, SettingSelectsTheScore) {
    std::vector<QString> a{"ab12"}, b{"b12"};
    EXPECT_EQ(legcode_score(1, a, b), 0.125);
    EXPECT_EQ(legcode_score(0, a, b), 3);
    EXPECT_EQ(legcode_score(2, a, b), 3);
}

TEST(LegcodeScore, LongCodesNeedNoFixedRows) {
    QString a(120, QChar('x')), b(90, QChar('x'));
    std::vector<QString> va{a}, vb{b};
    EXPECT_EQ(legcode_shift_score(va, vb), 90);
    EXPECT_DOUBLE_EQ(legcode_fixed_score(va, vb), (120 + 90) / 240.0);
}

TEST(ImageName, DropsTheCellSuffix) {
    struct Case {
        const char* cell;
        const char* image;
    } cases[] = {
        {"IMG001_2_HD", "IMG001_2"},  // 12 characters -> 9
        {"IMG.RW_1_HD", "IMG."},      // marker: last 7 dropped
        {"P1.LL_aa_FL", "P1.L"},
        {"P1.rw_aa_FL", "P1.rw_aa"},  // markers in exact case only
        {"ABC", ""},
        {"AB", ""},                   // too short: no image name
        {"X.RW_1", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(image_name_of_cell(c.cell), QString(c.image)) << c.cell;
}
