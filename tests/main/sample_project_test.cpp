#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include "main/sample/sample_project.h"
#include "main/sample/synthetic_animal.h"
#include "main/settings/settings_file.h"
#include "shared/database/open_database.h"
#include "shared/database/project_queries.h"
#include "support/qt_test_app.h"

using namespace tavrin;
using namespace tavrin::sample;

TEST(SampleProject, CreatesACompleteProjectTheProgramCanOpen) {
    tavrin::testing::qt_test_app();
    QTemporaryDir dir;
    QFile model(dir.path() + "/body.model");
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.write("model\n");
    model.close();
    SampleOptions o;
    o.folder = dir.path() + "/project";
    o.body_model_source = model.fileName();
    o.animals_per_aspect = 2;
    o.photos_per_animal = 3;
    const SampleSummary s = create_sample_project(o);
    EXPECT_EQ(s.animals, 4);
    EXPECT_EQ(s.photos, 12);
    EXPECT_EQ(s.cells, 18);  // each striped photo also has a leg-code cell
    EXPECT_TRUE(s.body_model_copied);
    EXPECT_TRUE(QFile::exists(o.folder + "/" + kBodyModelName));

    SharedState state;
    ProjectDatabase db;
    const OpenDatabaseResult r =
        open_database_and_aspects({o.folder + "/", o.folder + "/newpic/", s.database_path}, state, db);
    ASSERT_TRUE(r.opened) << r.error.toStdString();
    ASSERT_EQ(state.aspect_count, 4);
    EXPECT_EQ(state.aspect_list[0].cell_type, "lateral");
    EXPECT_TRUE(state.aspect_list[1].pattern.contains("dots"));
    EXPECT_EQ(state.aspect_list[2].aspect, "LegCode");
    EXPECT_EQ(state.aspect_list[3].aspect, "Skin");  // the comparison loops stop here

    ProjectQueries q(db);
    q.prepare_queries({});
    const std::vector<ImageRecord> waiting = q.images_to_extract();
    ASSERT_EQ(waiting.size(), 18u);
    for (const ImageRecord& rec : waiting) {
        EXPECT_TRUE(rec.cell.endsWith(rec.aspect == "Flank" ? "FL" : rec.aspect == "Back" ? "BK" : "LC"));
        if (rec.aspect == "LegCode") {
            EXPECT_TRUE(rec.cell.contains("_LC"));
            EXPECT_EQ(q.codes_for_cell(rec.cell).size(), 1u);
        }
        const QImage photo(o.folder + "/newpic/" + rec.photo + ".jpg");
        EXPECT_EQ(photo.size(), QSize(800, 600)) << rec.photo.toStdString();
    }
    EXPECT_EQ(q.algy_letter("legcode"), QString("h"));
    EXPECT_EQ(q.algy_letter("CompSift"), QString("k"));
    EXPECT_TRUE(q.stats("Flank", "c").has_value());
    EXPECT_TRUE(q.stats("LegCode", "h").has_value());
    EXPECT_TRUE(q.aspect_record("Back").has_value());
    // Three photos per animal, each its own encounter with the animal's ID.
    QSet<QString> photos;
    for (const EncounterPhoto& e : q.encounter_photos("S01")) photos.insert(e.photo);
    EXPECT_EQ(photos.size(), 3);

    // korvix.ini sets every key without a fault.
    const std::optional<QString> error = read_settings_file(state.settings, o.folder + "/");
    EXPECT_FALSE(error) << error.value_or("").toStdString();
    EXPECT_EQ(state.settings.model_settings.core_rows, 64);
    EXPECT_EQ(state.settings.library_name, "cn_");
    EXPECT_EQ(sample_settings_text().count("\r\n"), 34);  // one ignored first field and 33 keys

    // A second run refuses to overwrite the project.
    EXPECT_THROW(create_sample_project(o), std::runtime_error);
}

TEST(SampleProject, PhotographsOfOneAnimalShareItsPattern) {
    tavrin::testing::qt_test_app();
    const AnimalPattern a = make_pattern(PatternKind::Dots, 7);
    const AnimalPattern same = make_pattern(PatternKind::Dots, 7);
    const AnimalPattern other = make_pattern(PatternKind::Dots, 8);
    ASSERT_EQ(a.marks.size(), same.marks.size());
    EXPECT_EQ(a.marks.front().u, same.marks.front().u);
    EXPECT_NE(a.marks.front().u, other.marks.front().u);
    const QImage p1 = render_photo(a, pose_for_photo(7, 1, 800));
    const QImage p2 = render_photo(a, pose_for_photo(7, 2, 800));
    EXPECT_NE(p1, p2);  // a new pose and scene for each photograph
}
