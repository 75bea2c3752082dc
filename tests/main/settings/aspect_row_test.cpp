/*
 * Tests how an aspects row from the database is laid over the settings. apply_aspect_row sets each
 * field from the row and overrides values the settings text set, while keys the row lacks keep the
 * file's value. A null model_fname or morphan_code becomes empty or 0. A null or unreadable value
 * in another field, or a missing field, gives an error naming the field and the aspect, and the
 * settings are left unapplied. read_aspect_row finds the row through prepared ProjectQueries, and
 * an unknown aspect gives a message quoting its name.
 */
#include <gtest/gtest.h>

#include <QSqlField>
#include <QSqlRecord>
#include "main/settings/aspect_row.h"
#include "main/settings/read_aspect_row.h"
#include "main/settings/settings_file.h"
#include "support/fixture_db.h"

using namespace tavrin;

namespace {

// An aspects row as the database gives it: text, integers and reals.
QSqlRecord flank_row() {
    // Types are mixed on purpose: sigmay is the text "1.25" and all_green the text "True", so the
    // row is read by converting values, not by assuming each column's type.
    const std::vector<std::pair<const char*, QVariant>> values = {
        {"aspect", "Flank"}, {"aspect_letter", "FL"},
        {"pattern", "black_stripe"}, {"model_fname", "flank.mod"}, {"cell_type", "lateral"},
        {"dorsal_midline", 1}, {"adjust_extract", 3}, {"no_order", 0}, {"left_right", 1},
        {"show_n_spots", 40}, {"morphan_code", 70000},
        {"scale_special", 1.5}, {"scale_mid", 2.5}, {"scale_overspill", 3.5}, {"scale_mag", 4.5},
        {"scale_edge", 5.5}, {"scale_stiff", 6.5}, {"scale_twist", 7.5}, {"scale_thin", 8.5},
        {"from_r", 4}, {"to_r", 12}, {"step_r", 2}, {"from_theta_deg", 0}, {"to_theta_deg", 180},
        {"step_theta_deg", 30}, {"sigmax_ratio", 0.6}, {"sigmay", "1.25"}, {"all_green", "True"},
        {"merged_only", 0},
    };
    QSqlRecord r;
    for (const auto& [name, value] : values) {
        // Each field takes the meta type of its own value, so the record carries integers, reals
        // and text as listed above.
        QSqlField f(QString::fromLatin1(name), value.metaType());
        f.setValue(value);
        r.append(f);
    }
    return r;
}

}  // namespace

TEST(AspectRow, SetsEveryFieldAndOverridesTheFile) {
    Settings s;
    // The file sets from_r, to_r and sigmay, which the row replaces (4, 12, 1.25), and accumulate,
    // which the row lacks, so it must still be 5 afterwards.
    ASSERT_FALSE(read_settings_text(s, "x\r\nfrom_r=99\r\nto_r=99\r\nsigmay=9.5\r\naccumulate=5\r\n", "korvix.ini"));
    const auto error = apply_aspect_row(s, "Flank", flank_row());
    ASSERT_FALSE(error) << error->toStdString();
    EXPECT_EQ(s.pattern, "black_stripe");
    EXPECT_EQ(s.model_fname, "flank.mod");
    EXPECT_EQ(s.cell_type, "lateral");
    EXPECT_TRUE(s.dorsal_midline);
    EXPECT_EQ(s.adjust_extract, 3);
    EXPECT_FALSE(s.no_order);
    EXPECT_TRUE(s.left_right);
    EXPECT_EQ(s.show_n_spots, 40);
    EXPECT_EQ(s.morphan_code, 70000);
    const ModelSettings& m = s.model_settings;
    EXPECT_EQ((std::vector<double>{m.scale_special, m.scale_mid, m.scale_overspill, m.scale_mag, m.scale_edge,
                                   m.scale_stiff, m.scale_twist, m.scale_thin}),
              (std::vector<double>{1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5}));
    EXPECT_EQ(m.accumulate, 5);  // the file's, untouched by the row
    EXPECT_EQ(s.from_r, 4);
    EXPECT_EQ(s.to_r, 12);
    EXPECT_EQ(s.step_r, 2);
    EXPECT_EQ(s.to_theta_deg, 180);
    EXPECT_EQ(s.step_theta_deg, 30);
    EXPECT_DOUBLE_EQ(s.sigmax_ratio, 0.6);
    EXPECT_DOUBLE_EQ(s.sigmay, 1.25);
    EXPECT_TRUE(s.all_green);
    EXPECT_FALSE(s.merged_only);
}

TEST(AspectRow, EmptyFields) {
    QSqlRecord r = flank_row();
    // Only some fields may be null: these two fall back to "" and 0, while a null show_n_spots
    // below is an error.
    r.setNull("model_fname");
    r.setNull("morphan_code");  // nothing reads it
    Settings s;
    s.model_fname = "old";
    ASSERT_FALSE(apply_aspect_row(s, "Flank", r));
    EXPECT_EQ(s.model_fname, "");
    EXPECT_EQ(s.morphan_code, 0);

    r.setNull("show_n_spots");
    s = Settings{};
    const auto error = apply_aspect_row(s, "Flank", r);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains("show_n_spots") && error->contains("Flank")) << error->toStdString();
    EXPECT_EQ(s.pattern, "");  // nothing applied
}

TEST(AspectRow, BadValuesAndMissingFieldsChangeNothing) {
    struct Case {
        const char* field;
        QVariant value;  // invalid: drop the field
    };
    // Text in a numeric field, 40000 where 40 passes, a non-boolean word, and an invalid QVariant
    // that removes sigmay from the record altogether.
    for (const Case& c : {Case{"from_r", "wide"}, Case{"show_n_spots", 40000}, Case{"all_green", "maybe"},
                          Case{"sigmay", QVariant()}}) {
        QSqlRecord r = flank_row();
        if (c.value.isValid()) r.setValue(c.field, c.value);
        else r.remove(r.indexOf(c.field));
        Settings s;
        const auto error = apply_aspect_row(s, "Flank", r);
        ASSERT_TRUE(error) << c.field;
        EXPECT_TRUE(error->contains(c.field) && error->contains("Flank")) << error->toStdString();
        EXPECT_EQ(s.pattern, "") << c.field;
        // from_r is 4 in the row, so a 0 here shows no earlier field was applied before the bad
        // one was found: the row applies all or nothing.
        EXPECT_EQ(s.from_r, 0) << c.field;
    }
    EXPECT_TRUE(no_aspect_row_message("Tail").contains("\"Tail\""));
}

TEST(AspectRow, ReadThroughTheAspectQuery) {
    tavrin::testing::FixtureDb fixture;
    ProjectQueries queries(fixture.db());
    queries.prepare_queries({});  // as at a Start press
    Settings s;
    s.from_r = 99;  // as korvix.ini left it
    const auto error = read_aspect_row(queries, "head", s);  // the database ignores letter case
    ASSERT_FALSE(error) << error->toStdString();
    EXPECT_EQ(s.pattern, "black_stripe");
    EXPECT_EQ(s.cell_type, "none");
    EXPECT_EQ(s.model_fname, "head.mdl");
    EXPECT_EQ(s.show_n_spots, 20);
    EXPECT_FALSE(s.all_green);
    EXPECT_DOUBLE_EQ(s.model_settings.scale_special, 1);
    EXPECT_DOUBLE_EQ(s.model_settings.scale_thin, 8);
    EXPECT_EQ(s.from_r, 2);
    EXPECT_EQ(s.to_theta_deg, 180);
    EXPECT_DOUBLE_EQ(s.sigmax_ratio, 0.5);
    EXPECT_DOUBLE_EQ(s.sigmay, 3);

    // The settings still hold the "head" row's values, so a failed lookup must not clear them.
    const auto missing = read_aspect_row(queries, "Tail", s);
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->contains("\"Tail\"")) << missing->toStdString();
    EXPECT_EQ(s.pattern, "black_stripe");  // unchanged
}
