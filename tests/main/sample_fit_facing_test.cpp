// The sample project's animals marked as an operator marks them (midline from the tail
// tip to the snout, as its settings with `tailbase` off ask, and a few points on each
// edge) and taken through the extraction
// window's Continue, Initial Fit, Fit and Extract: the fitted model keeps the marked
// side toward the camera, so the extract shows the animal.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <filesystem>
#include "main/sample/sample_marks.h"
#include "main/sample/synthetic_animal.h"
#include "support/scripted_ui_port.h"
#include "support/source_tree.h"
#include "workbench/core/workbench_session.h"

namespace tavrin::testing {
namespace {

struct SampleSighting {
    sample::PatternKind kind;
    std::uint32_t seed;
    int photo;
};

TEST(SampleProjectFit, MarkedAnimalsFaceTheCameraInTheirExtracts) {
    QTemporaryDir dir;
    const QString data = dir.path() + "/";
    QDir().mkpath(data + "newpic");
    const auto model = source_tree_file("data/sample/quadruped_body_model.txt");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(model.string()), data + "quadruped_body_model.txt"));

    SharedState state;
    state.folders.data_folder = data;
    state.folders.newpics_folder = data + "newpic/";
    Settings& set = state.settings;
    set.model_fname = "quadruped_body_model.txt";
    set.cell_type = "lateral";
    ModelSettings& ms = set.model_settings;
    ms.accumulate = 1, ms.core_rows = 64, ms.core_cols = 32, ms.oversampling = 2;
    ms.scale_special = 1, ms.scale_mid = 1, ms.scale_overspill = 0.5, ms.scale_mag = 1, ms.scale_edge = 1;
    ms.scale_stiff = 1, ms.scale_twist = 0.5, ms.scale_thin = 0.5, ms.min_stiffness = 0.1;

    // Both patterns of the sample project, four animals each, three photographs each.
    std::vector<SampleSighting> sightings;
    for (int aspect = 0; aspect < 2; ++aspect)
        for (std::uint32_t animal = 1; animal <= 4; ++animal)
            for (int photo = 1; photo <= 3; ++photo)
                sightings.push_back({aspect == 0 ? sample::PatternKind::Stripes : sample::PatternKind::Dots,
                                     std::uint32_t(aspect * 1000) + animal, photo});
    int facing_away = 0;
    for (const SampleSighting& sg : sightings) {
        const auto pattern = sample::make_pattern(sg.kind, sg.seed);
        const auto pose = sample::pose_for_photo(sg.seed, sg.photo, 800);
        const QImage photo = sample::render_photo(pattern, pose);
        ASSERT_TRUE(photo.save(data + "newpic/p.jpg", "JPG", 92));
        const sample::OperatorMarks marks = sample::operator_marks(pattern, pose);

        ScriptedUiPort ui;
        workbench::WorkbenchSession s(state, ui);
        ImageRecord rec;
        rec.cell = "p_FL";
        rec.photo = "p";
        ASSERT_TRUE(s.load(rec, sample::kMarkingBox, {}));
        sample::mark_fit_and_extract(s, marks, photo.height());
        int open = 0;
        for (int a = 1; a <= 64; ++a)
            for (int b = 1; b <= 128; ++b) open += state.extract.mask(a, b) == 0;
        const bool away = open < 64 * 128 / 2;
        facing_away += away;
        EXPECT_FALSE(away) << "animal " << sg.seed << " photo " << sg.photo << ": " << open << " cells open";
    }
    EXPECT_EQ(facing_away, 0);
}

}  // namespace
}  // namespace tavrin::testing
