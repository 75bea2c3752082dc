/*
 * Tests for ProjectQueries, the named queries run against the project database that a
 * ProjectDatabase holds. The fixture gives each test a new sample database and a ProjectQueries
 * over it. prepare_queries must be called with the compIDs, combine and crop choices before the
 * start queries work, and calling it again with other choices rebuilds them. Across the tests,
 * cell names, animal IDs, aspect names and file names match regardless of letter case. A cell's
 * AutoMatch letter decides which list it appears in, and the update queries move cells between
 * lists by changing that letter.
 */
#include <gtest/gtest.h>

#include "shared/database/project_queries.h"
#include "support/fixture_db.h"

namespace tavrin {
namespace {

using testing::FixtureDb;

class QueriesTest : public ::testing::Test {
protected:
    FixtureDb fx;
    // Declared after fx, so members are built in that order and the database exists before the
    // queries are made.
    ProjectQueries q{fx.db()};

    // The defaults are compIDs off, combine off and crop on.
    void prepare(bool compids = false, bool combine = false, bool crop = true) {
        q.prepare_queries({compids, combine, crop});
    }
    // Reduces rows to their cell names so that a whole list compares in one check.
    std::vector<QString> cells(const std::vector<CellRow>& rows) {
        std::vector<QString> out;
        for (const auto& r : rows) out.push_back(r.cell);
        return out;
    }
};

TEST_F(QueriesTest, StartQueriesNeedPrepareQueriesButTheFurtherOnesDoNot) {
    // Before prepare_queries the start queries throw, but aspect_list already answers.
    EXPECT_THROW(q.pending_cells("HD", "M"), DatabaseError);
    EXPECT_EQ(q.aspect_list().size(), 2u);
    prepare();
    EXPECT_NO_THROW(q.pending_cells("HD", "M"));
    EXPECT_THROW(q.pending_ids(), DatabaseError);  // built only for the compIDs choice
}

TEST_F(QueriesTest, ImagesToExtractAndTheirUpdatesWriteThroughTheView) {
    prepare();
    auto rows = q.images_to_extract();
    // IMG002_HD is the only cell listed, and setting it to P below empties the list.
    ASSERT_EQ(rows.size(), 1u);
    const ImageRecord& r = rows[0];
    EXPECT_EQ(r.cell, QStringLiteral("IMG002_HD"));
    EXPECT_EQ(r.cell_no, 3);
    EXPECT_EQ(r.id, QStringLiteral("Ab01"));
    EXPECT_EQ(r.photo, QStringLiteral("P002"));
    EXPECT_EQ(r.image_no, 2);
    EXPECT_EQ(r.aspect, QStringLiteral("Head"));
    EXPECT_EQ(r.comments, QString());  // Null comes back empty

    // The fields are, in order, tagged, off_square, scale, side, facing and pcb, and true is
    // stored as 1.
    q.write_extract_fields(r.cell_no, {true, 1.5, 0.75, "R", "L", 2.25});
    const auto row = fx.rows("SELECT tagged, off_square, scale, side, facing, pcb FROM cells WHERE cell_no = 3");
    EXPECT_EQ(row[0], (QVariantList{1, 1.5, 0.75, "R", "L", 2.25}));

    q.set_automatch("img002_hd", "P");  // cell names match in any letter case
    EXPECT_EQ(fx.automatch("IMG002_HD"), QStringLiteral("P"));
    EXPECT_TRUE(q.images_to_extract().empty());
}

TEST_F(QueriesTest, PendingAndLibraryCellsGoByLastTwoLettersAndSideIgnoringCase) {
    prepare();
    EXPECT_EQ(cells(q.pending_cells("hd", "m")), std::vector<QString>{"IMG001_HD"});
    EXPECT_EQ(cells(q.pending_cells("FL", "R")), std::vector<QString>{"IMG002_FL"});
    EXPECT_TRUE(q.pending_cells("FL", "L").empty());
    // Library cells are "L" and "V".
    EXPECT_EQ(cells(q.library_cells("FL", "L")), (std::vector<QString>{"IMG001_FL", "IMG003_FL"}));
    // The letter is the end of the cell name, not the aspect column.
    fx.add_cell("IMG007_FLX", "IMG007", "Ab01", "Flank", "R", "P");
    // IMG007_FLX ends in LX, not FL, so it stays out even with aspect Flank and side R.
    EXPECT_EQ(cells(q.pending_cells("FL", "R")), std::vector<QString>{"IMG002_FL"});

    ASSERT_TRUE(q.pending_cell("HD", "img001_hd", "M").has_value());
    EXPECT_FALSE(q.pending_cell("HD", "IMG003_HD", "M").has_value());  // library, not pending
    // The aspect letters must match the ending of the given cell name too.
    EXPECT_FALSE(q.pending_cell("FL", "IMG001_HD", "M").has_value());
}

TEST_F(QueriesTest, PendingCellsComeFromCompIDsWhenChosen) {
    fx.add_cell("IMG008_HD", "IMG008", "Cc3", "Head", "M", "P");
    // With compIDs chosen, pending cells come only from animals listed in compIDs, which is still
    // empty here. pending_ids meanwhile lists Ab01 and Cc3.
    prepare(true);
    EXPECT_TRUE(q.pending_cells("HD", "M").empty());  // compIDs empty
    EXPECT_EQ(q.pending_ids(), (std::vector<QString>{"Ab01", "Cc3"}));
    // Inserted in lower case, cc3 still selects the cell of Cc3.
    q.insert_compid("cc3");
    EXPECT_EQ(cells(q.pending_cells("HD", "M")), std::vector<QString>{"IMG008_HD"});
    // Preparing again without compIDs brings back the pending cells of every animal.
    prepare(false);
    EXPECT_EQ(cells(q.pending_cells("HD", "M")), (std::vector<QString>{"IMG001_HD", "IMG008_HD"}));
}

TEST_F(QueriesTest, VcheckListPairsLegCodeCellsWithHAndOthersWithEveryOtherLetter) {
    fx.add_cell("IMG009_LC", "IMG009", "Zed", "LegCode", "M", "V");
    fx.exec("INSERT INTO algy (type, letter) VALUES ('off', '')");  // a switched-off algorithm
    prepare();
    // The Flank cell pairs with s, p, k and c, and the LegCode cell pairs only with h. The
    // switched-off row with an empty letter adds no pairing.
    const auto rows = q.vcheck_list();
    std::vector<QString> got;
    for (const auto& r : rows) got.push_back(r.cell + "." + r.extension);
    EXPECT_EQ(got, (std::vector<QString>{"IMG001_FL.s", "IMG001_FL.p", "IMG001_FL.k", "IMG001_FL.c", "IMG009_LC.h"}));
    EXPECT_EQ(rows[0].id, QStringLiteral("Ab01"));
    EXPECT_EQ(rows[0].photo, QStringLiteral("P001"));
    EXPECT_EQ(rows[0].aspect, QStringLiteral("Flank"));

    // vcheck_item takes one cell name, in any case, and returns its rows with the s pairing first.
    EXPECT_EQ(q.vcheck_item("img009_lc").size(), 1u);
    EXPECT_EQ(q.vcheck_item("IMG001_FL").front().extension, QStringLiteral("s"));

    // Only a waiting cell is updated, so IMG002_FL at P is unchanged.
    q.vcheck_update("IMG001_FL", "L");
    EXPECT_EQ(fx.automatch("IMG001_FL"), QStringLiteral("L"));
    q.vcheck_update("IMG002_FL", "R");  // not waiting: unchanged
    EXPECT_EQ(fx.automatch("IMG002_FL"), QStringLiteral("P"));
}

TEST_F(QueriesTest, VcheckByAnimalWithCombine) {
    fx.add_cell("IMG010_HD", "IMG010", "7B", "Head", "M", "V");
    fx.exec("UPDATE cells SET AutoMatch = 'V' WHERE cell = 'IMG002_FL'");
    // With combine on there is one row per animal and the cell name is empty. 7B comes before
    // Ab01.
    prepare(false, true);
    const auto rows = q.vcheck_list();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, QStringLiteral("7B"));
    EXPECT_EQ(rows[1].id, QStringLiteral("Ab01"));
    EXPECT_TRUE(rows[1].cell.isEmpty());
    EXPECT_EQ(q.vcheck_item("AB01").size(), 1u);

    // Updating by animal changes both of Ab01's Flank cells that were waiting at V. Its P head
    // cell and 7B's cell are left alone.
    q.vcheck_update("ab01", "R");  // every waiting cell of the animal
    EXPECT_EQ(fx.automatch("IMG001_FL"), QStringLiteral("R"));
    EXPECT_EQ(fx.automatch("IMG002_FL"), QStringLiteral("R"));
    EXPECT_EQ(fx.automatch("IMG001_HD"), QStringLiteral("P"));
    EXPECT_EQ(fx.automatch("IMG010_HD"), QStringLiteral("V"));
}

TEST_F(QueriesTest, EncounterPhotosWithAndWithoutCrop) {
    fx.exec("UPDATE cells SET AutoMatch = 'J' WHERE cell = 'IMG002_FL'");
    prepare(false, false, true);
    auto rows = q.encounter_photos("AB01");
    std::vector<QString> got;
    for (const auto& r : rows) got.push_back(r.cell);
    EXPECT_EQ(got, (std::vector<QString>{"IMG002_HD", "IMG001_HD", "IMG001_FL"}));  // cell descending, J left out
    EXPECT_EQ(rows[0].dt, QDateTime(QDate(2004, 6, 2), QTime(9, 30)));
    EXPECT_EQ(rows[1].comments, QStringLiteral("first"));

    // With IMG001_FL also on side M, both IMG001 cells fold into one row, which leaves two rows
    // for the two pictures.
    fx.exec("UPDATE cells SET side = 'M' WHERE cell = 'IMG001_FL'");
    prepare(false, false, false);
    rows = q.encounter_photos("Ab01");
    ASSERT_EQ(rows.size(), 2u);  // one row per photo, side, facing, date and comment
    for (const auto& r : rows) {
        EXPECT_EQ(r.cell, QStringLiteral("Unset1"));
        EXPECT_EQ(r.aspect, QStringLiteral("Unset2"));
    }
}

TEST_F(QueriesTest, TempCandidatesBestIdsAndBestPair) {
    prepare();
    // maxOfscore is cast back to Single before comparing, so the stored score must come back
    // exactly.
    const Single best = 0.123456789f;
    fx.add_temp("IMG001", "IMG003", "IMG001_HD.c", "IMG003_HD", best);
    fx.add_temp("IMG001", "IMG003", "IMG001_HD.c", "IMG003_FL", 0.05f);
    fx.add_temp("IMG002", "IMG001", "IMG002_FL.s", "IMG001_FL", 0.9f);

    // The pname matches in any case, and the two rows against 7B's pictures collapse into one that
    // carries the higher score.
    auto by_pname = q.best_ids_for_pname("img001_hd.C");
    ASSERT_EQ(by_pname.size(), 1u);
    EXPECT_EQ(by_pname[0].id, QStringLiteral("7B"));
    EXPECT_EQ(static_cast<Single>(by_pname[0].maxOfscore), best);

    auto by_id = q.best_ids_for_id("ab01");  // over all pictures of the animal, best first
    // Ab01 comes first because its 0.9 beats 7B's best of 0.123456789.
    ASSERT_EQ(by_id.size(), 2u);
    EXPECT_EQ(by_id[0].id, QStringLiteral("Ab01"));
    EXPECT_EQ(by_id[1].id, QStringLiteral("7B"));

    // The Single score read back finds its row by equality.
    auto pair = q.best_pair("Ab01", "7b", static_cast<Single>(by_id[1].maxOfscore));
    ASSERT_EQ(pair.size(), 1u);
    EXPECT_EQ(pair[0].pname, QStringLiteral("IMG001_HD.c"));
    EXPECT_EQ(pair[0].fname, QStringLiteral("IMG003_HD"));
    // A nearby but unequal score finds nothing.
    EXPECT_TRUE(q.best_pair("Ab01", "7B", 0.1234f).empty());
}

TEST_F(QueriesTest, TempDeletesOfAnAnimalOfMarkedRowsAndOfAnExtract) {
    prepare();
    fx.add_temp("IMG001", "IMG003", "IMG001_HD.c", "IMG003_HD", 0.5f);
    fx.add_temp("img002", "IMG003", "IMG002_FL.s", "IMG003_FL", 0.4f);
    fx.add_temp("IMG003", "IMG001", "IMG003_HD.c", "IMG001_HD", 0.3f);
    // This row's pname, delit, is what delete_marked_temp removes.
    fx.exec("INSERT INTO temp (imgPname, pname, score) VALUES ('other', 'delit', 0.1)");  // marked elsewhere

    q.delete_temp_for_id("AB01");  // the rows of both its pictures, in any letter case
    // Of four rows, the two whose imgPname names a picture of Ab01 are deleted, including
    // lower-case img002.
    EXPECT_EQ(fx.scalar("SELECT count(*) FROM temp").toInt(), 2);
    q.delete_marked_temp();
    const auto left = q.temp_all();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].pname, QStringLiteral("IMG003_HD.c"));
    EXPECT_FLOAT_EQ(left[0].score, 0.3f);

    // The pname is matched here in lower case, which empties the table.
    q.delete_temp_pname("img003_hd.c");
    EXPECT_TRUE(q.temp_all().empty());
}

TEST_F(QueriesTest, DistributionRowsStartAtZeroAndAreFoundInAnyCase) {
    prepare();
    q.add_distribution_row("IMG001_HD.c");
    q.add_distribution_row("img001_hd.c");  // exists already
    EXPECT_EQ(fx.scalar("SELECT count(*) FROM distribution").toInt(), 1);
    const auto d = q.distribution("IMG001_HD.C");
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->filename, QStringLiteral("IMG001_HD.c"));
    // Every statistic of a new distribution row is zero.
    for (double v : {d->Ln, d->Ls, d->Lss, d->Rn, d->Rs, d->Rss}) EXPECT_EQ(v, 0.0);
    EXPECT_FALSE(q.distribution("IMG999_HD.c").has_value());
}

TEST_F(QueriesTest, ClearPretempClearsOneAspectSide) {
    prepare();
    // headm differs from HeadM only in letter case, and it is cleared as well.
    fx.exec("INSERT INTO pretemp (pname, fname, score, AspectSide) VALUES (1, 5, 0.25, 'HeadM'), "
            "(1, 6, 0.5, 'headm'), (2, 6, 0.7, 'FlankL')");
    q.clear_pretemp("HeadM");
    EXPECT_EQ(fx.rows("SELECT AspectSide FROM pretemp"), (std::vector<QVariantList>{{"FlankL"}}));
}

TEST_F(QueriesTest, TestSwapMovesOnlyIdsNotBeginningWithDigitsOneToNine) {
    struct Case {
        const char* id;
        bool swapped;
    };
    // Only IDs beginning with a digit from 1 to 9 stay put. A leading 0, a letter, a minus sign or
    // an empty ID are each moved.
    const Case cases[] = {{"0abc", true}, {"A17", true}, {"b", true}, {"", true},   {"-1", true},
                          {"1", false},   {"7B", false}, {"9x", false}, {"50", false}};
    int n = 0;
    for (const Case& c : cases) {
        const QString cell = QStringLiteral("SW%1_HD").arg(++n);
        fx.add_cell(cell, QStringLiteral("SW%1").arg(n), QString::fromLatin1(c.id), "Head", "M", "L");
    }
    prepare();
    // Parking sets the real pending cells to T, so the swapped cells can take P. Unparking turns
    // the T cells back to P.
    q.park_pending();
    EXPECT_EQ(fx.automatch("IMG001_HD"), QStringLiteral("T"));
    q.library_to_pending();
    n = 0;
    for (const Case& c : cases)
        EXPECT_EQ(fx.automatch(QStringLiteral("SW%1_HD").arg(++n)), QString(c.swapped ? "P" : "L")) << c.id;
    EXPECT_EQ(fx.automatch("IMG003_HD"), QStringLiteral("L"));  // animal 7B

    // Sending the cells back to the library returns every swapped cell to L.
    q.pending_to_library();
    q.unpark_pending();
    n = 0;
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(fx.automatch(QStringLiteral("SW%1_HD").arg(++n)), QStringLiteral("L"));
    EXPECT_EQ(fx.automatch("IMG001_HD"), QStringLiteral("P"));
    EXPECT_EQ(fx.automatch("IMG002_FL"), QStringLiteral("P"));
}

TEST_F(QueriesTest, AspectStatsCellsAndCodes) {
    prepare();
    // The aspect name matches in any case, and numeric columns come back typed.
    const auto head = q.aspect("HEAD");
    ASSERT_TRUE(head.has_value());
    EXPECT_EQ(head->aspect_letter, QStringLiteral("HD"));
    EXPECT_EQ(head->show_n_spots, 20);
    EXPECT_EQ(head->model_fname, QStringLiteral("head.mdl"));
    EXPECT_EQ(head->scale_thin, 8.0);
    EXPECT_EQ(head->to_theta_deg, 180);
    EXPECT_EQ(head->sigmax_ratio, 0.5);
    EXPECT_FALSE(q.aspect("Tail").has_value());
    fx.exec("UPDATE aspects SET model_fname = NULL WHERE aspect = 'Head'");
    const auto record = q.aspect_record("head");
    ASSERT_TRUE(record.has_value());
    // aspect_record returns the whole row, all 29 columns, with nulls kept distinguishable.
    EXPECT_EQ(record->count(), 29);
    EXPECT_EQ(record->value("pattern").toString(), QStringLiteral("black_stripe"));
    EXPECT_TRUE(record->isNull("model_fname"));

    // Stats are looked up by aspect name, in any case, together with an algorithm letter.
    const auto st = q.stats("flank", "S");
    ASSERT_TRUE(st.has_value());
    EXPECT_EQ(st->sigma_match, 0.15);
    EXPECT_EQ(st->p, 0.2);
    EXPECT_FALSE(q.stats("Flank", "c").has_value());

    const auto all = q.cells_by_no();
    ASSERT_EQ(all.size(), 6u);
    // Rows come in cell_no order, so index 4 holds cell 5.
    EXPECT_EQ(all[4].cell_no, 5);
    EXPECT_EQ(all[4].id, QStringLiteral("7B"));
    EXPECT_EQ(q.cell_no("img003_fl"), std::optional<Long>(6));
    EXPECT_FALSE(q.cell_no("nothing").has_value());

    fx.exec("INSERT INTO codes (cell, code) VALUES ('IMG001_HD', NULL)");
    // The cell name matches in any case, and the row with a null code is left out.
    EXPECT_EQ(q.codes_for_cell("img001_hd"), (std::vector<QString>{"ab12", "cd34"}));
    EXPECT_TRUE(q.codes_for_cell("IMG002_HD").empty());
}

TEST_F(QueriesTest, AlgyLettersTakeTheFirstRowAndKeepTheirValueWithoutOne) {
    // A second pairscan row is added after the fixture's, and its letter q is not used.
    fx.exec("INSERT INTO algy (type, letter) VALUES ('pairscan', 'q')");
    fx.exec("DELETE FROM algy WHERE type = 'CompSift'");
    AlgyLetters letters;
    // With no CompSift row left, this field keeps the value set before the call.
    letters.compsift = "z";
    q.read_algy_letters(letters);
    EXPECT_EQ(letters.pairscan, QStringLiteral("p"));
    EXPECT_EQ(letters.compnew_corr, QStringLiteral("c"));
    EXPECT_EQ(letters.compnew_spot, QStringLiteral("s"));
    EXPECT_EQ(letters.legcode, QStringLiteral("h"));
    EXPECT_EQ(letters.compsift, QStringLiteral("z"));
}

TEST_F(QueriesTest, IdentityMergeQueriesAndScorelog) {
    prepare();
    // ID and mum_id are renamed in every encounter matching AB01 in any case. A null mum_id stays
    // null, and mark_automatched then flags both encounters, now 7B.
    q.rename_id("ab01", "7B");
    q.rename_mum_id("AB01", "7B");
    q.mark_automatched("7b");
    EXPECT_EQ(fx.rows("SELECT ID, coalesce(mum_id, 'null'), AutoMatched FROM encounter ORDER BY encounter_no"),
              (std::vector<QVariantList>{{"7B", "null", 1}, {"7B", "7B", 1}}));

    // The two flags are stored as 1 and 0, and the time is stored as ISO text.
    q.insert_scorelog({"Ab01", "7B", 0.7674, 3, true, false, QDateTime(QDate(2024, 5, 1), QTime(12, 0, 0))});
    EXPECT_EQ(fx.rows("SELECT pendingID, libraryID, score, rank, standardised, combined, date_time FROM scorelog"),
              (std::vector<QVariantList>{{"Ab01", "7B", 0.7674, 3, 1, 0, "2024-05-01T12:00:00"}}));
}

TEST_F(QueriesTest, QueriesFollowTheDatabaseToANewPath) {
    // Reopening on a new path needs no new prepare_queries. The queries read the new file, and the
    // earlier choices are kept.
    prepare(false, true, false);
    EXPECT_EQ(q.cells_by_no().size(), 6u);
    FixtureDb other(true);
    ASSERT_EQ(fx.db().open(other.path()), QString());
    EXPECT_TRUE(q.cells_by_no().empty());
    EXPECT_TRUE(q.choices().combine);
}

}  // namespace
}  // namespace tavrin
