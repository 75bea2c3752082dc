#include <gtest/gtest.h>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include "main/program/program.h"
#include "main/sample/library_extracts.h"
#include "main/sample/sample_project.h"
#include "main/sample/synthetic_animal.h"
#include "main/settings/settings_file.h"
#include "pattern/compnew_file.h"
#include "pattern/extract_paths.h"
#include "pattern/key_file.h"
#include "shared/database/open_database.h"
#include "shared/database/project_queries.h"
#include "shared/helpers/isnum.h"
#include "support/program_setup.h"
#include "support/qt_test_app.h"
#include "support/scripted_ui_port.h"
#include "support/source_tree.h"
#include <QCoreApplication>
#include <QMap>
#include <QSqlQuery>
#include "shared/run_mode.h"

using namespace tavrin;
using namespace tavrin::sample;

TEST(SampleProject, CreatesAFirstProjectOfNewSightingsAndALibrary) {
    tavrin::testing::qt_test_app();
    QTemporaryDir dir;
    SampleOptions o;
    o.folder = dir.path() + "/project";
    // The real body model: the library's pictures are extracted with it. MakeKeys is
    // built beside the tests.
    o.body_model_source = tavrin::testing::sample_model_path();
    int progress_calls = 0;
    o.progress = [&](int, int, const QString&) { ++progress_calls; };
    o.animals_per_aspect = 2;
    o.library_photos_per_animal = 2;
    const SampleSummary s = create_sample_project(o);
    EXPECT_EQ(s.animals, 4);
    EXPECT_EQ(s.photos, 12);
    EXPECT_EQ(s.library_photos, 8);
    EXPECT_EQ(s.new_sightings, 4);
    EXPECT_EQ(s.cells, 18);  // each striped photo also has a leg-code cell
    EXPECT_TRUE(s.body_model_copied);
    EXPECT_EQ(s.library_extracts, 8);
    EXPECT_EQ(progress_calls, 8);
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
    // The new sightings' pattern cells wait for extraction; the library's are extracted
    // and saved with every file the comparisons read, and are the library ("L").
    const std::vector<ImageRecord> waiting = q.images_to_extract();
    ASSERT_EQ(waiting.size(), 4u);
    QSqlQuery cells(db.connection());
    ASSERT_TRUE(cells.exec("SELECT cells.cell, cells.AutoMatch, encounter.ID, cells.scale FROM cells "
                           "JOIN image USING (image) JOIN encounter ON image.encounter_no = encounter.encounter_no "
                           "WHERE cells.aspect <> 'LegCode'"));
    const QString data = o.folder + "/";
    int library = 0;
    QSet<QString> sightings, known;
    while (cells.next()) {
        const QString cell = cells.value(0).toString(), id = cells.value(2).toString();
        (isnum(id) ? sightings : known).insert(id);
        if (isnum(id)) {
            EXPECT_EQ(cells.value(1).toString(), "E") << cell.toStdString();
            EXPECT_FALSE(QFile::exists(raw_extract_path(data, cell))) << cell.toStdString();
            continue;
        }
        ++library;
        SCOPED_TRACE(cell.toStdString());
        EXPECT_EQ(cells.value(1).toString(), "L");
        EXPECT_GT(cells.value(3).toDouble(), 0);  // OK wrote the extract fields
        EXPECT_GT(QFileInfo(data + "savedraw/" + cell).size(), 0);
        EXPECT_EQ(QFileInfo(raw_extract_path(data, cell)).size(), kGridSize * kGridSize);
        EXPECT_GT(QFileInfo(fingerprint_path(data, cell)).size(), 0);
        QFile cn(compnew_file_path(data, "cn_", cell));
        ASSERT_TRUE(cn.open(QIODevice::ReadOnly));
        const QByteArray bytes = cn.readAll();
        CompnewExtract extract;
        QString error;
        const bool two_maps = is_two_map_pattern(cell.endsWith("FL") ? "black_stripe" : "black_dots", false);
        EXPECT_TRUE(decode_compnew(std::vector<Byte>(bytes.begin(), bytes.end()), two_maps, extract, error))
            << error.toStdString();
        EXPECT_FALSE(extract.spots.empty());
        QFile keys(sift_key_path(data, cell));
        ASSERT_TRUE(keys.open(QIODevice::ReadOnly));
        KeyFile key_file;
        EXPECT_TRUE(parse_key_file(keys.readAll().toStdString(), key_file, error)) << error.toStdString();
        EXPECT_FALSE(key_file.keys.empty());
    }
    EXPECT_EQ(library, 8);
    // The work files stay in the project's work folder.
    EXPECT_TRUE(QFileInfo(data + "work").isDir());
    for (const ImageRecord& rec : waiting) {
        EXPECT_TRUE(rec.cell.endsWith(rec.aspect == "Flank" ? "FL" : "BK"));
        const QImage photo(o.folder + "/newpic/" + rec.photo + ".jpg");
        EXPECT_EQ(photo.size(), QSize(800, 600)) << rec.photo.toStdString();
        // New sightings carry provisional numbers (never swapped by the test run, and
        // given up for the library's ID on a confirmed match); the library, known IDs.
        EXPECT_TRUE(isnum(rec.id));
    }
    EXPECT_EQ(sightings, (QSet<QString>{"1001", "1002", "1003", "1004"}));
    EXPECT_EQ(known, (QSet<QString>{"S01", "S02", "D01", "D02"}));
    EXPECT_EQ(waiting[0].id, "1001");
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

// A newcomer's first comparison: one new sighting extracted as the library was, then
// batch compare through the real program and the real outside programs. Old style,
// correlation and key points each score the sighting highest against its own
// animal's library photos.
TEST(SampleProject, BatchCompareOfAnExtractedSightingOffersItsAnimal) {
    tavrin::testing::qt_test_app();
    QTemporaryDir dir, exe_dir;
    SampleOptions o;
    o.folder = dir.path() + "/project";
    o.body_model_source = tavrin::testing::sample_model_path();
    o.animals_per_aspect = 2;
    const SampleSummary s = create_sample_project(o);
    const QString data = o.folder + "/";
    LibraryExtractJob job;
    job.folder = data;
    job.database = s.database_path;
    job.pictures = {{"IMG0001_FL", PatternKind::Stripes, 1, 1}};
    extract_library_cells(job);

    // The real MakeKeys and pairscanx, built beside the tests, in a folder of the
    // program's own (it keeps DataFolder.txt there).
    for (const char* program : {"MakeKeys", "pairscanx"})
        ASSERT_TRUE(QFile::link(QCoreApplication::applicationDirPath() + "/" + program, exe_dir.path() + "/" + program));
    {
        ProjectDatabase db;
        ASSERT_TRUE(db.open(s.database_path).isEmpty());
        QSqlQuery(db.connection()).exec("UPDATE cells SET AutoMatch = 'P' WHERE cell = 'IMG0001_FL'");
        db.close();
    }
    tavrin::testing::ScriptedUiPort ui;
    ProgramOptions options = tavrin::testing::test_program_options(exe_dir.path());
    Program program(ui, options);
    FormMain& w = program.window();
    tavrin::testing::point_at_project(w, s.database_path, data);
    w.set_checked(mode_option_name(RunMode::BatchCompare), true);
    try {
        program.driver().cmdStart_click();
    } catch (const ProgramEnded&) {
        FAIL() << "the program ended";
    }
    EXPECT_EQ(w.caption("lblTitle"), "Batch compare completed - run visual confirm");
    // The last comparison's end caption over a full bar.
    EXPECT_EQ(w.caption("lblProgress"), "completed all Sift comparisons");
    EXPECT_GE(w.control("ProgressBar2")->width(), 0.98 * w.control_as<QFrame>("ProgressBar1")->contentsRect().width());

    ProjectDatabase db;
    ASSERT_TRUE(db.open(s.database_path).isEmpty());
    QSqlQuery best(db.connection());
    ASSERT_TRUE(best.exec("SELECT t.pname, e.ID, max(t.score) FROM temp t JOIN cells c ON c.cell = t.fname "
                          "JOIN image i ON i.image = c.image JOIN encounter e ON e.encounter_no = i.encounter_no "
                          "WHERE t.pname LIKE 'IMG0001_FL%' GROUP BY t.pname, e.ID ORDER BY t.pname, 3 DESC"));
    QMap<QString, QString> top;  // algorithm's cell name -> best animal
    QStringList seen;
    while (best.next()) {
        const QString pname = best.value(0).toString();
        seen << pname + " " + best.value(1).toString() + " " + best.value(2).toString();
        if (!top.contains(pname)) top.insert(pname, best.value(1).toString());
    }
    for (const char* letter : {"a", "c", "k"})
        EXPECT_TRUE(top.contains(QStringLiteral("IMG0001_FL.") + letter)) << letter << ": " << seen.join("; ").toStdString();
    for (auto it = top.begin(); it != top.end(); ++it)
        EXPECT_EQ(it.value(), "S01") << it.key().toStdString() << ": " << seen.join("; ").toStdString();
}
