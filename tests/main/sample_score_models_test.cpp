// The sample's stored image score models against what the comparison drivers give
// the sample's own animals now.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cmath>
#include "main/sample/sample_pair_scores.h"
#include "main/sample/sample_score_models.h"
#include "support/qt_test_app.h"
#include "support/source_tree.h"

using namespace tavrin::sample;

TEST(SampleScoreModels, AreWhatTheDriversGiveTheSamplesOwnAnimals) {
    tavrin::testing::qt_test_app();
    QTemporaryDir dir;
    PairScoreJob job;
    job.scratch_folder = dir.path() + "/sample";
    job.body_model_source =
        tavrin::testing::sample_model_path();
    job.tools_folder = QCoreApplication::applicationDirPath();  // MakeKeys and pairscanx are built beside the tests
    const std::vector<PairScoreSet> measured = sample_pair_scores(job);

    const std::vector<ScoreModel> stored = image_score_models();
    ASSERT_EQ(measured.size(), stored.size());
    // Four decimals are stored. The sample itself is the same under every compiler
    // (SampleDraws); the few percent more leave room for the last bits of the
    // drivers' floating point (FFTW picks its algorithms on each machine, and the
    // maths library's functions may round differently on another system), not for
    // a change in what a driver scores.
    const auto near = [](double stored_value, double now) {
        return std::abs(stored_value - now) <= 0.0005 + 0.02 * std::abs(now);
    };
    for (const PairScoreSet& set : measured) {
        SCOPED_TRACE((set.aspect + " " + set.letter).toStdString());
        EXPECT_FALSE(set.same.empty());
        EXPECT_FALSE(set.other.empty());
        const ScoreModel now = measured_score_model(set);
        const auto row = std::find_if(stored.begin(), stored.end(), [&](const ScoreModel& m) {
            return m.aspect == set.aspect && m.letter == set.letter;
        });
        ASSERT_NE(row, stored.end());
        EXPECT_PRED2(near, row->rmu_match, now.rmu_match);
        EXPECT_PRED2(near, row->sigma_match, now.sigma_match);
        EXPECT_PRED2(near, row->rmu_nonmatch, now.rmu_nonmatch);
        EXPECT_PRED2(near, row->sigma_nonmatch, now.sigma_nonmatch);
        EXPECT_PRED2(near, row->p, now.p);
    }
}
