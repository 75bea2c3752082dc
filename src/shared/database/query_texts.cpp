#include "shared/database/query_texts.h"
#include "shared/database/temp_rows_sql.h"

namespace tavrin::sql {

namespace {

// A cell belongs to the aspect letter when its last two characters equal it.
#define TAVRIN_OF_LETTER_AND_SIDE " substr(cell, -2) = :pAspect_letter COLLATE NOCASE AND side = :pSide "

// Pairing of waiting cells with algorithm letters: leg-code cells with "h" only,
// other cells with every letter but "h"; empty letters are switched-off algorithms.
#define TAVRIN_VCHECK_PAIRING                                                     \
    " FROM SYSTEM_ImageLinks l JOIN algy a"                                       \
    " ON CASE WHEN l.aspect = 'legcode' THEN a.letter = 'h' ELSE a.letter <> 'h' END" \
    " WHERE l.AutoMatch = 'V' AND a.letter <> '' "

#define TAVRIN_VCHECK_COLUMNS \
    "SELECT l.ID, l.cell, l.photo, l.AutoMatch, l.side, l.facing, l.aspect, a.letter AS extension"

// IDs that do not begin with a digit 1 to 9 (test subjects of the test run).
#define TAVRIN_TEST_SUBJECT " NOT (coalesce(ID, '') GLOB '[1-9]*') "

}  // namespace

std::vector<NamedSql> start_queries(bool pending_from_compids, bool combine, bool show_crop) {
    std::vector<NamedSql> q;
    q.emplace_back("q_images_to_extract",
                   "SELECT cell_no, photo, image, image_no, cell, ID, side, facing, AutoMatch, off_square, pcb,"
                   " scale, aspect, tagged, comments FROM SYSTEM_ImageLinks WHERE AutoMatch = 'E' ORDER BY cell");
    q.emplace_back("q_pending_cells",
                   pending_from_compids
                       ? "SELECT cell, side, AutoMatch FROM SYSTEM_pending_cells WHERE" TAVRIN_OF_LETTER_AND_SIDE
                         "AND AutoMatch = 'P' ORDER BY cell"
                       : "SELECT cell, side, AutoMatch FROM SYSTEM_ImageLinks WHERE" TAVRIN_OF_LETTER_AND_SIDE
                         "AND AutoMatch = 'P' ORDER BY cell");
    q.emplace_back("q_library_cells", "SELECT cell, side, AutoMatch FROM SYSTEM_ImageLinks WHERE" TAVRIN_OF_LETTER_AND_SIDE
                                      "AND AutoMatch IN ('L', 'V') ORDER BY cell");
    q.emplace_back("q_pending_cell", "SELECT cell, side, AutoMatch FROM SYSTEM_ImageLinks WHERE" TAVRIN_OF_LETTER_AND_SIDE
                                     "AND cell = :pCell AND AutoMatch = 'P'");
    if (combine) {
        q.emplace_back("q_vcheck_list", "SELECT DISTINCT ID FROM SYSTEM_ImageLinks WHERE AutoMatch = 'V' ORDER BY ID");
        q.emplace_back("q_vcheck_item",
                       "SELECT DISTINCT ID FROM SYSTEM_ImageLinks WHERE ID = :pID AND AutoMatch = 'V'");
        q.emplace_back("q_vcheck_update",
                       "UPDATE SYSTEM_ImageLinks SET AutoMatch = :pAutoMatch WHERE AutoMatch = 'V' AND ID = :pID");
    } else {
        q.emplace_back("q_vcheck_list", TAVRIN_VCHECK_COLUMNS TAVRIN_VCHECK_PAIRING "ORDER BY l.cell, a.letter DESC");
        q.emplace_back("q_vcheck_item",
                       TAVRIN_VCHECK_COLUMNS TAVRIN_VCHECK_PAIRING "AND l.cell = :pCell ORDER BY a.letter DESC");
        q.emplace_back("q_vcheck_update",
                       "UPDATE SYSTEM_ImageLinks SET AutoMatch = :pAutoMatch WHERE AutoMatch = 'V' AND cell = :pCell");
    }
    // Pictures set aside outside the program ("J", "N") are never shown.
    q.emplace_back("q_encounter_photos",
                   show_crop ? "SELECT DISTINCT photo, cell, aspect, dt, side, facing, comments FROM SYSTEM_ImageLinks"
                               " WHERE ID = :pID AND coalesce(AutoMatch, '') NOT IN ('J', 'N')"
                               " ORDER BY cell DESC"
                             : "SELECT DISTINCT photo, 'Unset1' AS cell, 'Unset2' AS aspect, dt, side, facing, comments"
                               " FROM SYSTEM_ImageLinks WHERE ID = :pID AND coalesce(AutoMatch, '') NOT IN ('J', 'N')"
                               " ORDER BY cell DESC, photo, dt");
    // Both parts of an extract's rows (see TAVRIN_PNAME_ROWS), joined to the library
    // cells each, then the best of each animal.
    q.emplace_back("q_best_ids_for_pname",
                   "SELECT ID, max(score) AS maxOfscore FROM"
                   " (SELECT l.ID AS ID, t.score AS score FROM temp t JOIN SYSTEM_ImageLinks l ON l.cell = t.fname"
                   "  WHERE" TAVRIN_PNAME_ROWS(":pPname") "UNION ALL"
                   "  SELECT l.ID, t.score FROM temp t JOIN SYSTEM_ImageLinks l ON l.cell = t.fname"
                   "  WHERE pname = :pPname AND" TAVRIN_STRAY_ROWS ")"
                   " GROUP BY ID ORDER BY maxOfscore DESC, ID");
    // The animal's candidates from its own temp rows only, read from the index in the
    // ranges of its pictures: the best score of each library picture first (grouped
    // by the name's exact bytes, which sort cheaply; spellings of one picture in
    // other letter cases meet again in the join), then the best of each animal.
    // CROSS JOIN keeps SQLite to the order written, which statistics of a large
    // library could otherwise turn into a walk over every encounter.
    q.emplace_back("q_best_ids_for_id",
                   "SELECT fe.ID, max(m.score) AS maxOfscore FROM"
                   " (SELECT t.imgFname AS imgFname, max(t.score) AS score"
                   "  FROM encounter pe CROSS JOIN image pi CROSS JOIN temp t"
                   "  WHERE pe.ID = :pID AND pi.encounter_no = pe.encounter_no AND t.imgPname = pi.image"
                   "  GROUP BY t.imgFname COLLATE BINARY) m"
                   " CROSS JOIN image fi CROSS JOIN encounter fe"
                   " WHERE fi.image = m.imgFname AND fe.encounter_no = fi.encounter_no"
                   " GROUP BY fe.ID ORDER BY maxOfscore DESC, fe.ID");
    // Each picture of one animal with each picture of the other. In the index the
    // pname comes between the two pictures, so the pnames of each picture of the
    // first animal are found first, one index step each ("names"); rows without a
    // pname are looked up on their own. First the earliest stored row of the earliest
    // picture.
    q.emplace_back("q_best_pair",
                   "WITH RECURSIVE names(encounter_no, image_no, image, pname) AS ("
                   "  SELECT pe.encounter_no, pi.image_no, pi.image,"
                   "   (SELECT min(t.pname) FROM temp t WHERE t.imgPname = pi.image)"
                   "  FROM encounter pe CROSS JOIN image pi WHERE pe.ID = :pID1 AND pi.encounter_no = pe.encounter_no"
                   "  UNION ALL SELECT encounter_no, image_no, image,"
                   "   (SELECT min(t.pname) FROM temp t WHERE t.imgPname = names.image AND t.pname > names.pname)"
                   "  FROM names WHERE pname IS NOT NULL)"
                   " SELECT pname, fname FROM"
                   " (SELECT n.encounter_no AS e, n.image_no AS i, t.rowid AS r, t.pname AS pname, t.fname AS fname"
                   "  FROM names n CROSS JOIN encounter fe CROSS JOIN image fi CROSS JOIN temp t"
                   "  WHERE n.pname IS NOT NULL AND fe.ID = :pID2 AND fi.encounter_no = fe.encounter_no"
                   "  AND t.imgPname = n.image AND t.pname = n.pname AND t.imgFname = fi.image AND t.score = :pScore"
                   "  UNION ALL SELECT pe.encounter_no, pi.image_no, t.rowid, t.pname, t.fname"
                   "  FROM encounter pe CROSS JOIN image pi CROSS JOIN encounter fe CROSS JOIN image fi CROSS JOIN temp t"
                   "  WHERE pe.ID = :pID1 AND pi.encounter_no = pe.encounter_no AND fe.ID = :pID2"
                   "  AND fi.encounter_no = fe.encounter_no AND t.imgPname = pi.image AND t.pname IS NULL"
                   "  AND t.imgFname = fi.image AND t.score = :pScore)"
                   " ORDER BY e, i, r");
    // Deleted at once rather than marked "DELIT" first: the same rows go, without
    // rewriting each of them and its index entry before.
    q.emplace_back("q_delete_temp_for_id",
                   "DELETE FROM temp WHERE imgPname IN (SELECT i.image FROM image i"
                   " JOIN encounter e ON e.encounter_no = i.encounter_no WHERE e.ID = :pID)");
    // Each of these deletes in two parts (see TAVRIN_PNAME_ROWS), run together.
    q.emplace_back("q_delete_marked_temp", "DELETE FROM temp WHERE" TAVRIN_PNAME_ROWS("'DELIT'"));
    q.emplace_back("q_delete_marked_stray_temp", "DELETE FROM temp WHERE pname = 'DELIT' AND" TAVRIN_STRAY_ROWS);
    q.emplace_back("q_delete_temp_pname", "DELETE FROM temp WHERE" TAVRIN_PNAME_ROWS(":pPname"));
    q.emplace_back("q_delete_stray_temp_pname", "DELETE FROM temp WHERE pname = :pPname AND" TAVRIN_STRAY_ROWS);
    q.emplace_back("q_clear_pretemp", "DELETE FROM pretemp WHERE AspectSide = :pAspectSide");
    q.emplace_back("q_distribution",
                   "SELECT filename, Ln, Ls, Lss, Rn, Rs, Rss FROM distribution WHERE filename = :pFilename");
    q.emplace_back("q_temp_all", "SELECT imgPname, imgFname, pname, fname, score FROM temp");
    q.emplace_back("q_park_pending", "UPDATE SYSTEM_ImageLinks SET AutoMatch = 'T' WHERE AutoMatch = 'P'");
    q.emplace_back("q_unpark_pending", "UPDATE SYSTEM_ImageLinks SET AutoMatch = 'P' WHERE AutoMatch = 'T'");
    q.emplace_back("q_library_to_pending",
                   "UPDATE SYSTEM_ImageLinks SET AutoMatch = 'P' WHERE AutoMatch = 'L' AND" TAVRIN_TEST_SUBJECT);
    q.emplace_back("q_pending_to_library",
                   "UPDATE SYSTEM_ImageLinks SET AutoMatch = 'L' WHERE AutoMatch = 'P' AND" TAVRIN_TEST_SUBJECT);
    q.emplace_back("q_aspect",
                   "SELECT aspect, aspect_letter, cell_type, pattern, show_n_spots, all_green, model_fname,"
                   " dorsal_midline, adjust_extract, no_order, left_right, morphan_code, scale_special, scale_mid,"
                   " scale_overspill, scale_mag, scale_edge, scale_stiff, scale_twist, scale_thin, from_r, to_r,"
                   " step_r, from_theta_deg, to_theta_deg, step_theta_deg, sigmax_ratio, sigmay, merged_only"
                   " FROM aspects WHERE aspect = :pAspect ORDER BY rowid");
    q.emplace_back("q_stats",
                   "SELECT aspect, algy_letter, rmu_match, sigma_match, rmu_nonmatch, sigma_nonmatch, p FROM stats"
                   " WHERE aspect = :pAspect AND algy_letter = :pAlgy ORDER BY rowid");
    q.emplace_back("q_cells_by_no",
                   "SELECT e.ID, c.cell, c.cell_no FROM encounter e JOIN image i ON i.encounter_no = e.encounter_no"
                   " JOIN cells c ON c.image = i.image ORDER BY c.cell_no");
    q.emplace_back("q_cell_no", "SELECT cell_no FROM cells WHERE cell = :Pcell");
    if (pending_from_compids) {
        q.emplace_back("q_pending_ids", "SELECT DISTINCT ID FROM SYSTEM_ImageLinks WHERE AutoMatch = 'P' ORDER BY ID");
        q.emplace_back("q_insert_compid", "INSERT INTO compIDs (ID) VALUES (:pID)");
    }
    q.emplace_back("q_insert_scorelog",
                   "INSERT INTO scorelog (pendingID, libraryID, score, rank, standardised, combined, date_time)"
                   " VALUES (:pPendingID, :pLibraryID, :pScore, :pRank, :pStan, :pComb, :pDate_time)");
    return q;
}

std::vector<NamedSql> further_queries() {
    return {
        {"q_aspect_list",
         "SELECT aspect, aspect_letter, cell_type, pattern, show_n_spots, all_green FROM aspects ORDER BY rowid"},
        {"q_codes_for_cell", "SELECT code FROM codes WHERE cell = :pCell AND code IS NOT NULL ORDER BY rowid"},
        {"q_algy_letter", "SELECT letter FROM algy WHERE type = :pType ORDER BY rowid LIMIT 1"},
        {"q_set_automatch", "UPDATE SYSTEM_ImageLinks SET AutoMatch = :pAutoMatch WHERE cell = :pCell"},
        {"q_write_extract_fields",
         "UPDATE SYSTEM_ImageLinks SET tagged = :pTagged, off_square = :pOff_square, scale = :pScale,"
         " side = :pSide, facing = :pFacing, pcb = :pPcb WHERE cell_no = :pCell_no"},
        // Identity merges: usable before any Start press, since recorded merges are
        // applied whenever the program ends and when a database is opened.
        {"q_rename_id", "UPDATE encounter SET ID = :pID2 WHERE ID = :pID1"},
        {"q_rename_mum_id", "UPDATE encounter SET mum_id = :pID2 WHERE mum_id = :pID1"},
        {"q_mark_automatched", "UPDATE encounter SET AutoMatched = 1 WHERE ID = :pID"},
        {"q_record_merge", "INSERT INTO recorded_merges (old_id, surviving_id) VALUES (:pOldID, :pSurvivingID)"},
        {"q_any_recorded_merge", "SELECT EXISTS (SELECT 1 FROM recorded_merges)"},
        // Taken out by a write, so the transaction holds the write lock from its start.
        {"q_take_recorded_merges", "DELETE FROM recorded_merges RETURNING merge_no, old_id, surviving_id"},
        {"q_add_distribution_row", "INSERT OR IGNORE INTO distribution (filename) VALUES (:pFilename)"},
        {"q_saved_query", "SELECT sql FROM saved_queries WHERE name = :pName"},
        {"q_overall_ranks", "SELECT rank, percent FROM SYSTEM_overall_ranks"},
    };
}

}  // namespace tavrin::sql
