#include "review/apply_id_merges.h"
#include <gtest/gtest.h>
#include "support/fixture_db.h"
#include "support/scripted_ui_port.h"

namespace tavrin {
namespace {

using testing::FixtureDb;

class ApplyIdMerges : public ::testing::Test {
protected:
    ApplyIdMerges() { queries.prepare_queries({}); }

    void record(const QString& old_id, const QString& surviving) {
        state.id_merges[size_t(state.merge_count++)] = {old_id, surviving};
    }
    // Every encounter row as "no:ID:mum_id:AutoMatched".
    QStringList encounters() {
        QStringList out;
        for (const QVariantList& r :
             fx.rows("SELECT encounter_no, ID, coalesce(mum_id, '-'), AutoMatched FROM encounter ORDER BY 1"))
            out << QStringLiteral("%1:%2:%3:%4").arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString());
        return out;
    }

    FixtureDb fx;
    ProjectQueries queries{fx.db()};
    SharedState state;
};

TEST_F(ApplyIdMerges, NothingRecordedWritesNothingEvenWithoutAnOpenDatabase) {
    const QStringList before = encounters();
    apply_id_merges(state, fx.db(), queries);
    EXPECT_EQ(encounters(), before);
    ProjectDatabase closed;
    ProjectQueries no_queries(closed);
    EXPECT_NO_THROW(apply_id_merges(state, closed, no_queries));
}

TEST_F(ApplyIdMerges, PairRenamesEncountersAndMothersAndMarksTheSurvivor) {
    fx.exec("INSERT INTO encounter (encounter_no, ID, mum_id) VALUES (3, 'Ab01', NULL), (4, 'Qq', 'Ab01'), (5, 'Rr', 'x')");
    record("Ab01", "7B");
    apply_id_merges(state, fx.db(), queries);
    EXPECT_EQ(encounters(), QStringList({"1:7B:-:1", "2:7B:7B:1", "3:7B:-:1", "4:Qq:7B:0", "5:Rr:x:0"}));
}

TEST_F(ApplyIdMerges, ChainOfMergesEndsOnTheLastSurvivorAndApplyingTwiceEqualsOnce) {
    fx.exec("INSERT INTO encounter (encounter_no, ID, mum_id) VALUES (3, 'Cc', 'ab01')");
    record("Ab01", "7B");
    record("7B", "Cc");
    apply_id_merges(state, fx.db(), queries);
    const QStringList once = encounters();
    EXPECT_EQ(once, QStringList({"1:Cc:-:1", "2:Cc:Cc:1", "3:Cc:Cc:1"}));
    apply_id_merges(state, fx.db(), queries);
    EXPECT_EQ(encounters(), once);
}

TEST_F(ApplyIdMerges, FailureLeavesTheDatabaseUntouchedAndTheReportListsEveryMerge) {
    fx.exec("CREATE TRIGGER refuse BEFORE UPDATE ON encounter WHEN NEW.ID = 'Zz' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    record("Ab01", "Cc");
    record("7B", "Zz");
    const QStringList before = encounters();
    EXPECT_THROW(apply_id_merges(state, fx.db(), queries), DatabaseError);
    EXPECT_EQ(encounters(), before);

    testing::ScriptedUiPort ui;
    EXPECT_FALSE(apply_id_merges_or_report(state, fx.db(), queries, ui));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.contains("Ab01 -> Cc\n7B -> Zz"));
    EXPECT_EQ(encounters(), before);

    fx.exec("DROP TRIGGER refuse");
    EXPECT_TRUE(apply_id_merges_or_report(state, fx.db(), queries, ui));
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(encounters(), QStringList({"1:Cc:-:1", "2:Zz:Cc:1"}));
}

}  // namespace
}  // namespace tavrin
