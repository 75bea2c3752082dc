/*
 * Checks how settings text becomes a Settings value through settings_fields, read_settings_text
 * and read_settings_file. The helper read parses into a copy of a starting Settings and fails the
 * check on any error, so each test only looks at the fields it cares about. The cases cover field
 * splitting, the skipped first field, exact key matching, repeats, the two zero defaults and every
 * value type. They also check that a bad file changes nothing and that its message names the file,
 * key and value.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "main/settings/settings_file.h"

using namespace tavrin;

namespace {

// start is taken by value and parsed in place, so the caller's Settings is untouched and the
// result comes back as the return value. The message after EXPECT_FALSE is only built when the
// check fails, so error is dereferenced only when it holds text.
Settings read(const QByteArray& text, Settings start = {}) {
    const auto error = read_settings_text(start, text, "korvix.ini");
    EXPECT_FALSE(error) << error->toStdString();
    return start;
}

}  // namespace

TEST(SettingsFields, CommasLinesAndQuotes) {
    using F = std::vector<QString>;
    // CRLF, a bare LF and a comma all end a field in the same way.
    EXPECT_EQ(settings_fields("a,b=1\r\nc=2"), (F{"a", "b=1", "c=2"}));
    EXPECT_EQ(settings_fields("a\nb=1,c=2\n"), (F{"a", "b=1", "c=2"}));
    // Quotes around a whole field are removed and keep its comma inside, while quotes after the
    // "=" stay part of the value.
    EXPECT_EQ(settings_fields("\"x,y\",k=\"v\"\r\n"), (F{"x,y", "k=\"v\""}));
    // The empty line between two CRLFs is kept as an empty field, and surrounding spaces are not
    // trimmed.
    EXPECT_EQ(settings_fields("a\r\n\r\nb=1"), (F{"a", "", "b=1"}));
    EXPECT_EQ(settings_fields(" k = v "), (F{" k = v "}));
}

TEST(ReadSettings, FirstFieldIsIgnoredEvenWhenValid) {
    // The first field is treated as a header line and skipped, so tailbase=True has no effect even
    // though it is a valid pair.
    const Settings s = read("tailbase=True\r\nuse_cell=True\r\n");
    EXPECT_FALSE(s.tailbase);
    EXPECT_TRUE(s.use_cell);
}

TEST(ReadSettings, KeysAreComparedExactly) {
    // Keys match only in exact case and spacing, so "tailbase ", "Tailbase" and " tailbase" set
    // nothing. An unknown key is passed over without an error.
    const Settings s = read("[korvix]\r\ntailbase =True\r\nTailbase=True\r\n tailbase=True\r\nunknown=zzz\r\n");
    EXPECT_FALSE(s.tailbase);
}

TEST(ReadSettings, ValueKeepsFurtherEqualsAndTwoFieldsOnALine) {
    // A field splits at its first "=" only, "to_r=5,step_r=2" gives two settings, and a fully
    // quoted pair is unquoted before it is read.
    const Settings s = read("x\r\nlibrary_name=lib=new/\r\nto_r=5,step_r=2\r\n\"sigmay=0.5\"\r\n");
    EXPECT_EQ(s.library_name, "lib=new/");
    EXPECT_EQ(s.to_r, 5);
    EXPECT_EQ(s.step_r, 2);
    EXPECT_DOUBLE_EQ(s.sigmay, 0.5);
}

// Zero counts as unset for these two fields. Absent values, an explicit 0, and
// avg_depth_default=0.4 (which rounds to 0) all end as 9.0 and 10, while 2.5 and 7 are kept.
TEST(ReadSettings, ZeroOrAbsentGivesTheTwoDefaults) {
    Settings start;
    start.critical_distance = 0;
    start.avg_depth_default = 0;
    Settings s = read("x\r\n", start);
    EXPECT_EQ(s.critical_distance, 9.0f);
    EXPECT_EQ(s.avg_depth_default, 10);
    s = read("x\r\ncritical_distance=0\r\navg_depth_default=0.4\r\n", s);
    EXPECT_EQ(s.critical_distance, 9.0f);
    EXPECT_EQ(s.avg_depth_default, 10);
    s = read("x\r\ncritical_distance=2.5\r\navg_depth_default=7\r\n", s);
    EXPECT_EQ(s.critical_distance, 2.5f);
    EXPECT_EQ(s.avg_depth_default, 7);
}

TEST(ReadSettings, LastRepeatWinsAndAbsentKeysKeepTheirValue) {
    Settings start;
    start.do_highlight = true;
    // Each repeat overwrites the one before, so from_r ends at 3, and do_highlight, which is not
    // in the text, keeps its starting true.
    const Settings s = read("x\r\nfrom_r=1\r\nfrom_r=2\r\nfrom_r=3\r\n", start);
    EXPECT_EQ(s.from_r, 3);
    EXPECT_TRUE(s.do_highlight);
}

TEST(ReadSettings, EveryTypeAndTarget) {
    // Booleans take any case, -1 and any non-zero number such as 0.5 count as true, and " True "
    // shows that values are trimmed even though keys are not. Integer fields round half to even,
    // so 2.5 gives 2 and 3.5 gives 4. Model fields land in s.model_settings.
    const Settings s = read(
        "x\r\nMultiAspect=TRUE\r\ndo_blankdist=-1\r\nsum_correl=false\r\njoin_only=0.5\r\n"
        "default_percent_patterned=2.5\r\ndilate_proportion=1.25\r\naccumulate=3.5\r\nmin_stiffness=1e-3\r\n"
        "distend_belly=-2\r\noversampling=2\r\ncore_rows=64\r\ncore_cols=128\r\nLockRoll_value=255\r\n"
        "YellowBlack= True \r\nfixLegCode_value=1\r\nreverse_fill=1\r\nsigmax_ratio=+.75\r\n");
    EXPECT_TRUE(s.MultiAspect);
    EXPECT_TRUE(s.do_blankdist);
    EXPECT_FALSE(s.sum_correl);
    EXPECT_TRUE(s.join_only);
    EXPECT_EQ(s.default_percent_patterned, 2);  // half to even
    EXPECT_EQ(s.dilate_proportion, 1.25f);
    EXPECT_EQ(s.model_settings.accumulate, 4);
    EXPECT_DOUBLE_EQ(s.model_settings.min_stiffness, 0.001);
    EXPECT_EQ(s.model_settings.distend_belly, -2);
    EXPECT_EQ(s.model_settings.oversampling, 2);
    EXPECT_EQ(s.model_settings.core_rows, 64);
    EXPECT_EQ(s.model_settings.core_cols, 128);
    EXPECT_EQ(s.LockRoll_value, 255);
    EXPECT_TRUE(s.YellowBlack);
    EXPECT_EQ(s.fixLegCode_value, 1);
    EXPECT_TRUE(s.reverse_fill);
    EXPECT_DOUBLE_EQ(s.sigmax_ratio, 0.75);
}

TEST(ReadSettings, BadFilesChangeNothingAndNameTheProblem) {
    struct Case {
        QByteArray text;
        std::vector<const char*> named;
    };
    // Each text first sets tailbase=True and then has a bad line, while the start has from_r = 7.
    // Finding tailbase still false and from_r still 7 shows that nothing is applied unless the
    // whole text is valid. The message fragments name the file, the offending key or text, and for
    // core_rows the limit 128.
    const std::vector<Case> cases = {
        {"x\r\ntailbase=True\r\nno equals here\r\n", {"korvix.ini", "no equals here", "="}},
        {"x\r\ntailbase=True\r\nfrom_r=abc\r\n", {"korvix.ini", "from_r", "abc"}},
        {"x\r\ntailbase=True\r\nLockRoll_value=256\r\n", {"LockRoll_value", "256"}},
        {"x\r\ntailbase=True\r\nfrom_r=40000\r\n", {"from_r", "40000"}},
        {"x\r\ntailbase=True\r\nuse_cell=yes\r\n", {"use_cell", "yes"}},
        {"x\r\ntailbase=True\r\ncritical_distance=1e39\r\n", {"critical_distance"}},
        {"x\r\ntailbase=True\r\nsigmay=0,5\r\n", {"\"5\""}},  // a decimal comma splits the field
        {"x\r\ntailbase=True\r\nlibrary_name=../elsewhere/\r\n", {"library_name", "../elsewhere/"}},
        {"x\r\ntailbase=True\r\ncore_rows=129\r\n", {"core_rows", "129", "128"}},  // extract over 256 rows
    };
    for (const Case& c : cases) {
        Settings s;
        s.from_r = 7;
        const auto error = read_settings_text(s, c.text, "korvix.ini");
        ASSERT_TRUE(error) << c.text.toStdString();
        // Every listed fragment must appear in the error text, not just one of them.
        for (const char* part : c.named) EXPECT_TRUE(error->contains(part)) << error->toStdString();
        EXPECT_FALSE(s.tailbase) << "half applied: " << c.text.toStdString();
        EXPECT_EQ(s.from_r, 7);
    }
}

TEST(ReadSettings, BlankLinesAndTrailingCommasAreNoFields) {
    // A blank line, a trailing comma and a line of spaces give no fields that need an "=", so they
    // raise no error.
    const Settings s = read("x\r\n\r\ntailbase=True,\r\n   \r\n");
    EXPECT_TRUE(s.tailbase);
}

TEST(ReadSettingsFile, ReadsFromTheDataFolderAndReportsAMissingFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + "/";
    Settings s;
    s.to_r = 4;
    // The file is looked for as korvix.ini directly inside the given folder. When it is missing,
    // the error names the full path and to_r keeps its 4.
    auto error = read_settings_file(s, folder);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains(folder + "korvix.ini")) << error->toStdString();
    EXPECT_EQ(s.to_r, 4);

    QFile f(folder + "korvix.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // With LF line ends, "settings" is the skipped first field and to_r=12 is applied.
    f.write("settings\nto_r=12\n");
    f.close();
    error = read_settings_file(s, folder);
    ASSERT_FALSE(error) << error->toStdString();
    EXPECT_EQ(s.to_r, 12);
}
