/*
 * Tests applying recorded ID merges to the project database. record writes each pair into
 * recorded_merges through ProjectQueries and also appends it to SharedState's list.
 * apply_id_merges renames matching encounter IDs and mum_id values, sets AutoMatched on the rows
 * that now bear a surviving ID, and empties the recorded table. Chains and case differences are
 * resolved in one application, as resolve_id_merges shows when compared with repeated plain
 * passes. When any update fails, the database is left unchanged and the records are kept;
 * apply_id_merges_or_report then shows the pending pairs in one message box.
 */
#include "review/apply_id_merges.h"
#include <gtest/gtest.h>
#include <map>
#include "review/resolve_id_merges.h"
#include "support/fixture_db.h"
#include "support/scripted_ui_port.h"

namespace tavrin {
namespace {

using testing::FixtureDb;

class ApplyIdMerges : public ::testing::Test {
protected:
    // Keeps the database records and the in-memory list in the same order.
    // apply_id_merges_or_report reads the list from state.
    void record(const QString& old_id, const QString& surviving) {
        queries.record_merge({old_id, surviving});
        state.id_merges[size_t(state.merge_count++)] = {old_id, surviving};
    }
    // Every encounter row as "no:ID:mum_id:AutoMatched".
    QStringList encounters() {
        QStringList out;
        // coalesce turns a null mum_id into '-' so that it can appear in the joined string.
        for (const QVariantList& r :
             fx.rows("SELECT encounter_no, ID, coalesce(mum_id, '-'), AutoMatched FROM encounter ORDER BY 1"))
            out << QStringLiteral("%1:%2:%3:%4").arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString());
        return out;
    }
    int recorded() { return fx.scalar("SELECT count(*) FROM recorded_merges").toInt(); }

    FixtureDb fx;
    ProjectQueries queries{fx.db()};
    SharedState state;
};

TEST_F(ApplyIdMerges, NothingRecordedWritesNothingEvenWithoutAnOpenDatabase) {
    const QStringList before = encounters();
    // With nothing recorded no write happens, so even an unopened database must not throw.
    apply_id_merges(fx.db(), queries);
    EXPECT_EQ(encounters(), before);
    ProjectDatabase closed;
    ProjectQueries no_queries(closed);
    EXPECT_NO_THROW(apply_id_merges(closed, no_queries));
}

TEST_F(ApplyIdMerges, PairRenamesEncountersAndMothersAndMarksTheSurvivor) {
    fx.exec("INSERT INTO encounter (encounter_no, ID, mum_id) VALUES (3, 'Ab01', NULL), (4, 'Qq', 'Ab01'), (5, 'Rr', 'x')");
    record("Ab01", "7B");
    apply_id_merges(fx.db(), queries);
    // Row 4's mother is renamed but the row keeps AutoMatched 0. Only rows whose own ID is now the
    // survivor get AutoMatched 1.
    EXPECT_EQ(encounters(), QStringList({"1:7B:-:1", "2:7B:7B:1", "3:7B:-:1", "4:Qq:7B:0", "5:Rr:x:0"}));
    EXPECT_EQ(recorded(), 0);
}

// (A->B) then (C->A) recorded before one application: C must end with B, not at the
// vanished A; a second application changes nothing.
TEST_F(ApplyIdMerges, ChainsAreResolvedInOneApplicationAndApplyingAgainChangesNothing) {
    // The mum_id 'ab01' differs only in case from Ab01 and still follows the merge to 7B. Cc goes
    // to Ab01 and then to 7B.
    fx.exec("INSERT INTO encounter (encounter_no, ID, mum_id) VALUES (3, 'Cc', 'ab01'), (4, 'Dd', 'Cc')");
    record("Ab01", "7B");
    record("Cc", "Ab01");
    apply_id_merges(fx.db(), queries);
    const QStringList once = encounters();
    EXPECT_EQ(once, QStringList({"1:7B:-:1", "2:7B:7B:1", "3:7B:7B:1", "4:Dd:7B:0"}));
    // Applying again finds no Ab01 left, so nothing changes.
    record("Ab01", "7B");  // recorded again, as a second instance might
    apply_id_merges(fx.db(), queries);
    EXPECT_EQ(encounters(), once);
}

// The resolved renames equal applying the pairs in order over and over until
// nothing changes (on IDs compared without regard to case).
TEST(ResolveIdMerges, OneStepEqualsRepeatedApplicationUntilNothingChanges) {
    // The cases cover a chain in either order, a cycle, mixed case, one old ID sent to two
    // survivors, and a self-merge.
    const std::vector<std::vector<IdMerge>> cases = {
        {{"A", "B"}, {"C", "A"}},
        {{"A", "B"}, {"B", "C"}},
        {{"A", "B"}, {"B", "A"}},
        {{"A", "B"}, {"C", "a"}, {"D", "c"}},
        {{"A", "B"}, {"A", "C"}},
        {{"A", "A"}},
    };
    for (const auto& merges : cases) {
        std::map<QString, QString> repeated;  // each ID's end under the repeated passes
        // Collects every ID seen, in upper case, with its end still blank.
        for (const IdMerge& m : merges) repeated[m.old_id.toUpper()] = repeated[m.surviving_id.toUpper()] = QString();
        for (auto& [id, end] : repeated) {
            QString v = id;
            // Ten passes are more than any of these cases of at most three pairs needs to stop
            // changing.
            for (int pass = 0; pass < 10; ++pass)
                for (const IdMerge& m : merges)
                    if (v.compare(m.old_id, Qt::CaseInsensitive) == 0) v = m.surviving_id;
            end = v.toUpper();
        }
        const ResolvedMerges r = resolve_id_merges(merges);
        for (const auto& [id, end] : repeated) {
            QString resolved = id;
            // When several renames match, the last one wins.
            for (const IdMerge& rename : r.renames)
                if (rename.old_id.compare(id, Qt::CaseInsensitive) == 0) resolved = rename.surviving_id;
            EXPECT_EQ(resolved.toUpper(), end) << id.toStdString() << " in case of " << merges.size() << " pairs";
            // No resolved ID is itself renamed, so a single pass of the renames is final.
            for (const IdMerge& rename : r.renames)  // no target is renamed again
                EXPECT_NE(rename.old_id.toUpper(), resolved.toUpper());
        }
    }
}

TEST_F(ApplyIdMerges, FailureLeavesTheDatabaseUntouchedAndTheMergesRecorded) {
    // The trigger aborts any update that sets an ID to 'Zz'. The first pair's update must then be
    // undone along with the second.
    fx.exec("CREATE TRIGGER refuse BEFORE UPDATE ON encounter WHEN NEW.ID = 'Zz' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    record("Ab01", "Cc");
    record("7B", "Zz");
    const QStringList before = encounters();
    EXPECT_THROW(apply_id_merges(fx.db(), queries), DatabaseError);
    EXPECT_EQ(encounters(), before);
    EXPECT_EQ(recorded(), 2);

    testing::ScriptedUiPort ui;
    // Returns false and shows one box that lists the pairs as "old -> surviving" lines, in
    // recorded order.
    EXPECT_FALSE(apply_id_merges_or_report(state, fx.db(), queries, ui));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.contains("Ab01 -> Cc\n7B -> Zz"));
    EXPECT_EQ(encounters(), before);

    fx.exec("DROP TRIGGER refuse");
    // Once the trigger is dropped the same call succeeds and shows no further box.
    EXPECT_TRUE(apply_id_merges_or_report(state, fx.db(), queries, ui));
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(encounters(), QStringList({"1:Cc:-:1", "2:Zz:Cc:1"}));
    EXPECT_EQ(recorded(), 0);
}

// A database made before merges were recorded gains the table when it is opened.
TEST(RecordedMerges, AnOlderDatabaseGainsTheTableWhenOpened) {
    FixtureDb fx;
    // Dropping recorded_merges imitates a database made before merges were recorded. Opening it
    // again must create the table before record_merge can write to it.
    fx.exec("DROP TABLE recorded_merges");
    const QString path = fx.path();
    fx.db().close();
    ProjectDatabase db;
    ASSERT_EQ(db.open(path), QString());
    ProjectQueries q(db);
    q.record_merge({"Ab01", "7B"});
    apply_id_merges(db, q);
    EXPECT_FALSE(q.any_recorded_merge());
}

}  // namespace
}  // namespace tavrin
