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
#include "shared/helpers/isnum.h"
#include "support/qt_test_app.h"

using namespace tavrin;
using namespace tavrin::sample;

TEST(SampleProject, CreatesAFirstProjectOfNewSightingsAndALibrary) {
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
    o.library_photos_per_animal = 2;
    const SampleSummary s = create_sample_project(o);
    EXPECT_EQ(s.animals, 4);
    EXPECT_EQ(s.photos, 12);
    EXPECT_EQ(s.library_photos, 8);
    EXPECT_EQ(s.new_sightings, 4);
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
    // Every patterned picture waits for extraction; leg codes need none.
    const std::vector<ImageRecord> waiting = q.images_to_extract();
    ASSERT_EQ(waiting.size(), 12u);
    QSet<QString> sightings, known;
    for (const ImageRecord& rec : waiting) {
        EXPECT_TRUE(rec.cell.endsWith(rec.aspect == "Flank" ? "FL" : "BK"));
        const QImage photo(o.folder + "/newpic/" + rec.photo + ".jpg");
        EXPECT_EQ(photo.size(), QSize(800, 600)) << rec.photo.toStdString();
        // New sightings carry provisional numbers (never swapped by the test run, and
        // given up for the library's ID on a confirmed match); the library, known IDs.
        (isnum(rec.id) ? sightings : known).insert(rec.id);
    }
    EXPECT_EQ(sightings, (QSet<QString>{"1001", "1002", "1003", "1004"}));
    EXPECT_EQ(known, (QSet<QString>{"S01", "S02", "D01", "D02"}));
    // The first pictures in extraction order: a new sighting, then its animal's library photos.
    EXPECT_EQ(waiting[0].id, "1001");
    EXPECT_EQ(waiting[1].id, "S01");
    EXPECT_EQ(waiting[2].id, "S01");
    // The library was photographed first, so a confirmed match keeps its ID.
    const auto dates = [&](const QString& id) {
        QStringList d;
        for (const EncounterPhoto& e : q.encounter_photos(id)) d << e.dt.toString(Qt::ISODate);
        d.sort();
        return d;
    };
    EXPECT_LT(dates("S01").back(), dates("1001").front());
    // The leg codes: the sighting's waits for comparison, the library's are the library.
    EXPECT_EQ(q.pending_cells("LC", "M").size(), 2u);
    EXPECT_EQ(q.library_cells("LC", "M").size(), 4u);
    for (const auto& rec : q.library_cells("LC", "M")) EXPECT_EQ(q.codes_for_cell(rec.cell).size(), 1u);

    EXPECT_EQ(q.algy_letter("legcode"), QString("h"));
    EXPECT_EQ(q.algy_letter("CompSift"), QString("k"));
    // A score model for every aspect and letter that writes scores, leg codes included;
    // none is degenerate.
    for (const auto& [aspect, letter] : {std::pair{"Flank", "a"}, {"Flank", "c"}, {"Flank", "s"}, {"Flank", "k"},
                                         {"Back", "a"}, {"Back", "c"}, {"Back", "k"}, {"LegCode", "h"}}) {
        const auto m = q.stats(aspect, letter);
        ASSERT_TRUE(m.has_value()) << aspect << " " << letter;
        EXPECT_GT(m->sigma_match, 0);
        EXPECT_GT(m->sigma_nonmatch, 0);
        EXPECT_GT(m->rmu_match, m->rmu_nonmatch) << aspect << " " << letter;
        EXPECT_GT(m->p, 0);
    }
    EXPECT_TRUE(q.aspect_record("Back").has_value());

    // korvix.ini sets every key without a fault, and its extract fills the grid.
    const std::optional<QString> error = read_settings_file(state.settings, o.folder + "/");
    EXPECT_FALSE(error) << error.value_or("").toStdString();
    EXPECT_EQ(2 * state.settings.model_settings.core_rows, kGridSize);
    EXPECT_EQ(2 * state.settings.model_settings.core_cols, kGridSize);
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
