// The README's first steps on a new sample project, through the real program and the
// real outside programs: the eight new sightings (extracted here as the generator
// extracts the library), batch compare, visual confirm of every sighting and the test
// run. The sample's score models must rank each sighting's own animal first with a
// standardised score above every other animal's, and the test run must find every
// library picture's animal at rank 1.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include "main/program/program.h"
#include "main/sample/library_extracts.h"
#include "main/sample/sample_project.h"
#include "review/review_session.h"
#include "shared/database/project_queries.h"
#include "shared/run_mode.h"
#include "support/program_setup.h"
#include "support/qt_test_app.h"
#include "support/scripted_ui_port.h"
#include "support/source_tree.h"

using namespace tavrin;
using namespace tavrin::sample;

namespace {

// The known ID of the animal each new sighting shows ("1001" is "S01", ...).
QMap<QString, QString> own_animals(const SampleSummary& s) {
    ProjectDatabase db;
    EXPECT_TRUE(db.open(s.database_path).isEmpty());
    QSqlQuery q(db.connection());
    EXPECT_TRUE(q.exec("SELECT c.cell, e.ID FROM cells c JOIN image i ON i.image = c.image "
                       "JOIN encounter e ON e.encounter_no = i.encounter_no"));
    QMap<QString, QString> id_of;
    while (q.next()) id_of.insert(q.value(0).toString(), q.value(1).toString());
    QMap<QString, QString> out;
    for (const LibraryPicture& sighting : s.sighting_pictures)
        for (const LibraryPicture& known : s.library_pictures)
            if (known.seed == sighting.seed) out.insert(id_of.value(sighting.cell), id_of.value(known.cell));
    return out;
}

struct ProgramRun {
    tavrin::testing::ScriptedUiPort ui;
    Program program;
    ProgramRun(const QString& exe_dir, const QString& database, const QString& data, RunMode mode)
        : program(ui, tavrin::testing::test_program_options(exe_dir)) {
        FormMain& w = program.window();
        tavrin::testing::point_at_project(w, database, data);
        w.set_checked(mode_option_name(mode), true);
        w.skip_fade();
        w.timer_tick();
    }
    FormMain& window() { return program.window(); }
    void click(const char* button) { window().control_as<QPushButton>(button)->click(); }
};

}  // namespace

TEST(SampleFirstSteps, EverySightingOffersItsOwnAnimalFirstAndTheTestRunRanksEveryPictureFirst) {
    tavrin::testing::qt_test_app();
    QTemporaryDir dir, exe_dir;
    SampleOptions o;
    o.folder = dir.path() + "/project";
    o.body_model_source =
        tavrin::testing::sample_model_path();
    const SampleSummary s = create_sample_project(o);
    ASSERT_EQ(s.sighting_pictures.size(), 8u);
    const QString data = o.folder + "/";

    // Step 1 and 2: every new sighting extracted and saved, so it is pending ("P").
    LibraryExtractJob job;
    job.folder = data;
    job.database = s.database_path;
    job.pictures = s.sighting_pictures;
    extract_library_cells(job);
    {
        ProjectDatabase db;
        ASSERT_TRUE(db.open(s.database_path).isEmpty());
        QSqlQuery q(db.connection());
        for (const LibraryPicture& p : s.sighting_pictures) {
            q.prepare("UPDATE cells SET AutoMatch = 'P' WHERE cell = ?");
            q.addBindValue(p.cell);
            ASSERT_TRUE(q.exec());
        }
    }
    const QMap<QString, QString> own = own_animals(s);
    ASSERT_EQ(own.size(), 8);

    // The real MakeKeys and pairscanx, built beside the tests, in a folder of the
    // program's own (it keeps DataFolder.txt there).
    for (const char* program : {"MakeKeys", "pairscanx"})
        ASSERT_TRUE(QFile::link(QCoreApplication::applicationDirPath() + "/" + program, exe_dir.path() + "/" + program));

    // Step 3: batch compare.
    {
        ProgramRun run(exe_dir.path(), s.database_path, data, RunMode::BatchCompare);
        run.program.driver().cmdStart_click();
        EXPECT_EQ(run.window().caption("lblTitle"), "Batch compare completed - run visual confirm");
        EXPECT_TRUE(run.ui.boxes.empty()) << run.ui.boxes.front().text.toStdString();
    }

    // The candidates the review ranks ("combine" is ticked at start-up): each
    // sighting's own animal first, strictly above the second.
    {
        ProjectDatabase db;
        ASSERT_TRUE(db.open(s.database_path).isEmpty());
        ProjectQueries q(db);
        q.prepare_queries({false, true, true});
        for (auto it = own.begin(); it != own.end(); ++it) {
            const std::vector<IdScore> ranked = q.best_ids_for_id(it.key());
            ASSERT_GE(ranked.size(), 2u) << it.key().toStdString();
            const std::string seen = QStringLiteral("sighting %1: %2 %3, then %4 %5")
                                         .arg(it.key(), ranked[0].id)
                                         .arg(ranked[0].maxOfscore, 0, 'g', 8)
                                         .arg(ranked[1].id)
                                         .arg(ranked[1].maxOfscore, 0, 'g', 8)
                                         .toStdString();
            EXPECT_EQ(ranked[0].id, it.value()) << seen;
            EXPECT_GT(float(ranked[0].maxOfscore), float(ranked[1].maxOfscore)) << seen;
        }
    }

    // Step 4: visual confirm, as the README tells it. On the first sighting the next
    // candidate is also turned down after the confirmed match ("Match", "don't
    // match"), after which "stop checks" offers to add an unmatched photo.
    {
        ProgramRun run(exe_dir.path(), s.database_path, data, RunMode::VisualConfirm);
        const ReviewState& review = run.program.review().controller().review();
        int items = 0;
        try {
            run.program.driver().cmdStart_click();
            while (items++ < 20) {
                const QString sighting = review.pending_animal_id;
                SCOPED_TRACE(sighting.toStdString());
                ASSERT_EQ(review.candidate_id, own.value(sighting));
                EXPECT_TRUE(run.window().caption("lblProgress").startsWith("rank 1, best score with animal " +
                                                                         own.value(sighting) + " is "));
                run.click("cmdMatch");
                run.click("cmdContinue");  // "confirm match of this animal to this animal ->"
                EXPECT_EQ(review.pending_animal_id, own.value(sighting));
                if (items == 1) {
                    run.click("cmdMatch");
                    EXPECT_EQ(run.window().caption("cmdSkip"), "don't match");
                    run.click("cmdSkip");
                }
                run.click("cmdSetupChoice");  // "stop checks"
                EXPECT_EQ(run.window().caption("cmdContinue"),
                          items == 1 ? "add this unmatched photo to library" : "add this matched photo to library");
                run.click("cmdContinue");
                run.program.driver().cmdStart_click();  // "Next image"
            }
        } catch (const ProgramEnded&) {
        }
        EXPECT_EQ(items, 8);
        EXPECT_TRUE(run.ui.boxes.empty()) << run.ui.boxes.front().text.toStdString();
    }

    // Step 5: the test run ranks the library against itself.
    {
        ProgramRun run(exe_dir.path(), s.database_path, data, RunMode::Test);
        run.program.driver().cmdStart_click();
        ASSERT_EQ(run.ui.boxes.size(), 1u);
        EXPECT_EQ(run.ui.boxes[0].text, "tables will be updated - backup your database");
        ProjectDatabase db;
        ASSERT_TRUE(db.open(s.database_path).isEmpty());
        QSqlQuery q(db.connection());
        ASSERT_TRUE(q.exec("SELECT rank, percent FROM SYSTEM_overall_ranks"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 100.0);
        QSqlQuery subjects(db.connection());
        ASSERT_TRUE(subjects.exec("SELECT sum(n) FROM countranks") && subjects.next());
        EXPECT_EQ(subjects.value(0).toInt(), 24);  // every library picture is a ranked subject
    }
}
