-- Schema of a tavrin project database (SQLite).
--
-- Text columns compare without regard to letter case (COLLATE NOCASE): the queries
-- rely on it. Statistics columns are NOT NULL DEFAULT 0. Yes/No fields are INTEGER,
-- non-zero meaning Yes. Dates are ISO 8601 text.
--
-- Statements end in ";" at the end of a line; a trigger body ends with "END;".

-- ---------------------------------------------------------------- animals and pictures

CREATE TABLE encounter (
    encounter_no INTEGER PRIMARY KEY,
    ID           TEXT COLLATE NOCASE,
    mum_id       TEXT COLLATE NOCASE,
    AutoMatched  INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX encounter_by_id ON encounter(ID);
CREATE INDEX encounter_by_mum ON encounter(mum_id);

CREATE TABLE image (
    image_no     INTEGER PRIMARY KEY,
    image        TEXT COLLATE NOCASE NOT NULL UNIQUE,
    encounter_no INTEGER REFERENCES encounter(encounter_no),
    photo        TEXT COLLATE NOCASE,
    dt           TEXT,
    comments     TEXT COLLATE NOCASE
);
CREATE INDEX image_by_encounter ON image(encounter_no);

CREATE TABLE cells (
    cell_no    INTEGER PRIMARY KEY,
    cell       TEXT COLLATE NOCASE NOT NULL UNIQUE,
    image      TEXT COLLATE NOCASE REFERENCES image(image),
    aspect     TEXT COLLATE NOCASE,
    side       TEXT COLLATE NOCASE,
    facing     TEXT COLLATE NOCASE,
    AutoMatch  TEXT COLLATE NOCASE,
    off_square REAL,
    pcb        REAL,
    scale      REAL,
    tagged     INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX cells_by_image ON cells(image);
CREATE INDEX cells_by_automatch ON cells(AutoMatch);

-- ---------------------------------------------------------------- settings tables

-- One row per aspect; read in row order (rowid), at most 10 rows are used.
CREATE TABLE aspects (
    aspect          TEXT COLLATE NOCASE PRIMARY KEY,
    aspect_letter   TEXT COLLATE NOCASE,
    cell_type       TEXT COLLATE NOCASE,
    pattern         TEXT COLLATE NOCASE,
    show_n_spots    INTEGER NOT NULL DEFAULT 0,
    all_green       INTEGER NOT NULL DEFAULT 0,
    model_fname     TEXT COLLATE NOCASE,
    dorsal_midline  INTEGER NOT NULL DEFAULT 0,
    adjust_extract  INTEGER NOT NULL DEFAULT 0,
    no_order        INTEGER NOT NULL DEFAULT 0,
    left_right      INTEGER NOT NULL DEFAULT 0,
    morphan_code    INTEGER NOT NULL DEFAULT 0,
    scale_special   REAL NOT NULL DEFAULT 0,
    scale_mid       REAL NOT NULL DEFAULT 0,
    scale_overspill REAL NOT NULL DEFAULT 0,
    scale_mag       REAL NOT NULL DEFAULT 0,
    scale_edge      REAL NOT NULL DEFAULT 0,
    scale_stiff     REAL NOT NULL DEFAULT 0,
    scale_twist     REAL NOT NULL DEFAULT 0,
    scale_thin      REAL NOT NULL DEFAULT 0,
    from_r          INTEGER NOT NULL DEFAULT 0,
    to_r            INTEGER NOT NULL DEFAULT 0,
    step_r          INTEGER NOT NULL DEFAULT 0,
    from_theta_deg  INTEGER NOT NULL DEFAULT 0,
    to_theta_deg    INTEGER NOT NULL DEFAULT 0,
    step_theta_deg  INTEGER NOT NULL DEFAULT 0,
    sigmax_ratio    REAL NOT NULL DEFAULT 0,
    sigmay          REAL NOT NULL DEFAULT 0,
    merged_only     INTEGER NOT NULL DEFAULT 0
);

-- Algorithm type ("pairscan", "compnew_corr", "compnew_spot", "legcode", "CompSift")
-- and its one-letter code; an empty letter switches the algorithm off.
CREATE TABLE algy (
    type   TEXT COLLATE NOCASE,
    letter TEXT COLLATE NOCASE
);

-- Match / non-match score model per aspect and algorithm letter.
CREATE TABLE stats (
    aspect         TEXT COLLATE NOCASE,
    algy_letter    TEXT COLLATE NOCASE,
    rmu_match      REAL NOT NULL DEFAULT 0,
    sigma_match    REAL NOT NULL DEFAULT 0,
    rmu_nonmatch   REAL NOT NULL DEFAULT 0,
    sigma_nonmatch REAL NOT NULL DEFAULT 0,
    p              REAL NOT NULL DEFAULT 0
);
CREATE INDEX stats_by_key ON stats(aspect, algy_letter);

-- Leg-code strings; several rows per cell allowed.
CREATE TABLE codes (
    cell TEXT COLLATE NOCASE,
    code TEXT COLLATE NOCASE
);
CREATE INDEX codes_by_cell ON codes(cell);

-- ---------------------------------------------------------------- comparison results

-- Non-match score statistics per extract and algorithm (filename = cell "." letter).
CREATE TABLE distribution (
    filename TEXT COLLATE NOCASE NOT NULL UNIQUE,
    Ln       INTEGER NOT NULL DEFAULT 0,
    Ls       REAL NOT NULL DEFAULT 0,
    Lss      REAL NOT NULL DEFAULT 0,
    Rn       INTEGER NOT NULL DEFAULT 0,
    Rs       REAL NOT NULL DEFAULT 0,
    Rss      REAL NOT NULL DEFAULT 0
);

-- Raw pair scores of one intake, keyed by cell_no; score carries the pair-order tag.
CREATE TABLE pretemp (
    pname      INTEGER,
    fname      INTEGER,
    score      REAL NOT NULL DEFAULT 0,
    AspectSide TEXT COLLATE NOCASE
);
CREATE INDEX pretemp_by_aspectside ON pretemp(AspectSide, pname, fname);

-- Candidate rows for the review. score holds a Single value. extension is filled
-- only by the test ranking, which moves the letter of pname there.
CREATE TABLE temp (
    imgPname  TEXT COLLATE NOCASE,
    imgFname  TEXT COLLATE NOCASE,
    pname     TEXT COLLATE NOCASE,
    fname     TEXT COLLATE NOCASE,
    score     REAL NOT NULL DEFAULT 0,
    extension TEXT COLLATE NOCASE
);

-- The review reads and deletes the candidate rows of one pending picture, or of one
-- extract of it (pname), as ranges of this index: the rows of one pname lie together,
-- so that deleting them rewrites only their own pages, and the ranking reads the
-- scores from the index alone. The intake writes as imgPname the picture that the
-- pname's cell was cut from (pname less 5 characters, or 9 with a side mark); rows
-- where it is not (written elsewhere, or by the test ranking, which moves the letter
-- out of pname) are found by pname in the small index after it, whose condition the
-- review's queries repeat word for word. The two serve every look-up of the former
-- indexes, which go. All of these run on every opening, so that databases made
-- before gain the new indexes.
CREATE INDEX IF NOT EXISTS temp_by_picture_pname ON temp(imgPname, pname, imgFname, score);
CREATE INDEX IF NOT EXISTS temp_by_stray_pname ON temp(pname)
WHERE imgPname IS NOT substr(pname, 1, length(pname) - 5) AND imgPname IS NOT substr(pname, 1, length(pname) - 9);
DROP INDEX IF EXISTS temp_by_picture_pair;
DROP INDEX IF EXISTS temp_by_pname;
DROP INDEX IF EXISTS temp_by_imgpname;

-- What the project kept of its comparisons when this version of the program first
-- opened it (first_opening.h): one row, written by the program at that opening,
-- before the tables below are made. Made when missing on every opening.
CREATE TABLE IF NOT EXISTS first_opening (
    layout    TEXT NOT NULL,
    date_time TEXT
);

-- Pending cells whose comparisons have been taken in, per results file name
-- (<aspect><side><letter>_results.txt). A results line in which such a cell takes
-- the pending role is not counted again: not from the same file read twice after an
-- interruption, nor from a file of the same cells compared again while they were
-- still pending, whatever changed in the library meanwhile. A cell that becomes
-- pending anew (saved again, or set back to "P" from anything but the test run's
-- parking code "T") starts with no record. Made when missing on every opening.
CREATE TABLE IF NOT EXISTS taken_cells (
    cell_no      INTEGER NOT NULL,
    results_file TEXT COLLATE NOCASE NOT NULL,
    date_time    TEXT,
    PRIMARY KEY (cell_no, results_file)
) WITHOUT ROWID;
CREATE TRIGGER IF NOT EXISTS taken_cells_pending_anew AFTER UPDATE OF AutoMatch ON cells
WHEN NEW.AutoMatch = 'P' AND OLD.AutoMatch IS NOT 'P' AND OLD.AutoMatch IS NOT 'T'
BEGIN
    DELETE FROM taken_cells WHERE cell_no = NEW.cell_no;
END;
CREATE TRIGGER IF NOT EXISTS taken_cells_new_cell AFTER INSERT ON cells
BEGIN
    DELETE FROM taken_cells WHERE cell_no = NEW.cell_no;
END;

-- Results files this program finished: name and digest of the content, written just
-- before a finished file is renamed into place. A file under a results file's name
-- without its mark was left by an earlier version, which wrote under the real name,
-- and may have been cut off part way. Made when missing on every opening.
CREATE TABLE IF NOT EXISTS finished_results (
    results_file TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
    digest       TEXT NOT NULL,
    date_time    TEXT
) WITHOUT ROWID;

CREATE TABLE scorelog (
    pendingID    TEXT COLLATE NOCASE,
    libraryID    TEXT COLLATE NOCASE,
    score        REAL NOT NULL DEFAULT 0,
    rank         INTEGER NOT NULL DEFAULT 0,
    standardised INTEGER NOT NULL DEFAULT 0,
    combined     INTEGER NOT NULL DEFAULT 0,
    date_time    TEXT
);

-- Identity merges confirmed in the review (replaced ID, surviving ID) that are not
-- yet written into encounter, in the order of confirmation. Each is written in the
-- transaction of its scorelog row; applying takes them out in the transaction that
-- renames the encounters. Tables created "IF NOT EXISTS" came after project databases
-- were in use: opening a database creates them when missing.
CREATE TABLE IF NOT EXISTS recorded_merges (
    merge_no     INTEGER PRIMARY KEY,
    old_id       TEXT COLLATE NOCASE NOT NULL,
    surviving_id TEXT COLLATE NOCASE NOT NULL
);

-- IDs of the current multi-core batch (SYSTEM_pending_cells reads them).
CREATE TABLE compIDs (
    ID TEXT COLLATE NOCASE
);
CREATE INDEX compids_by_id ON compIDs(ID);

-- ---------------------------------------------------------------- test ranking tables

-- Picture (t-series) or cell (s-series) name and its animal ID.
CREATE TABLE IDs (
    name TEXT COLLATE NOCASE,
    ID   TEXT COLLATE NOCASE
);
CREATE INDEX ids_by_name ON IDs(name);

-- Best score of each test subject against its own animal.
CREATE TABLE matches (
    pname     TEXT COLLATE NOCASE,
    extension TEXT COLLATE NOCASE,
    score     REAL NOT NULL DEFAULT 0
);

-- Best score of each test subject against each other animal.
CREATE TABLE nonmatches (
    pname     TEXT COLLATE NOCASE,
    extension TEXT COLLATE NOCASE,
    ID        TEXT COLLATE NOCASE,
    score     REAL NOT NULL DEFAULT 0
);
CREATE INDEX nonmatches_by_subject ON nonmatches(pname, extension);

-- Counts of other animals scoring above ("bigger") or level with ("tie") the true
-- match, and their sum ("total").
CREATE TABLE countscum (
    pname     TEXT COLLATE NOCASE,
    extension TEXT COLLATE NOCASE,
    kind      TEXT COLLATE NOCASE,
    n         INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE typeranks (
    pname     TEXT COLLATE NOCASE,
    extension TEXT COLLATE NOCASE,
    rank      INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE defaultrank (
    pname     TEXT COLLATE NOCASE,
    extension TEXT COLLATE NOCASE,
    rank      INTEGER
);

CREATE TABLE mergedranks (
    pname     TEXT COLLATE NOCASE,
    extension TEXT COLLATE NOCASE,
    rank      INTEGER
);

CREATE TABLE ranks (
    pname     TEXT COLLATE NOCASE,
    extension TEXT COLLATE NOCASE,
    rank      INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE bestranks_overall (
    pname TEXT COLLATE NOCASE,
    rank  INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE countranks (
    rank INTEGER NOT NULL DEFAULT 0,
    n    INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE countranks_by_extension (
    extension TEXT COLLATE NOCASE,
    rank      INTEGER NOT NULL DEFAULT 0,
    n         INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE ranks_by_extension (
    extension TEXT COLLATE NOCASE,
    rank      INTEGER NOT NULL DEFAULT 0,
    percent   REAL NOT NULL DEFAULT 0
);

-- ---------------------------------------------------------------- views

-- One row per cell with its picture and animal. Written through its triggers.
CREATE VIEW SYSTEM_ImageLinks AS
SELECT c.cell_no      AS cell_no,
       c.cell         AS cell,
       c.aspect       AS aspect,
       c.side         AS side,
       c.facing       AS facing,
       c.AutoMatch    AS AutoMatch,
       c.off_square   AS off_square,
       c.pcb          AS pcb,
       c.scale        AS scale,
       c.tagged       AS tagged,
       i.image        AS image,
       i.image_no     AS image_no,
       i.photo        AS photo,
       i.dt           AS dt,
       i.comments     AS comments,
       e.encounter_no AS encounter_no,
       e.ID           AS ID,
       e.mum_id       AS mum_id,
       e.AutoMatched  AS AutoMatched
FROM encounter e
JOIN image i ON i.encounter_no = e.encounter_no
JOIN cells c ON c.image = i.image;

-- Each base table is written only when one of its columns changes, so that a
-- change of AutoMatch on one cell never touches its picture or animal. The changes
-- are found by exact comparison, so that a change of letter case is written too.
CREATE TRIGGER SYSTEM_ImageLinks_update_cells INSTEAD OF UPDATE ON SYSTEM_ImageLinks
FOR EACH ROW
WHEN NEW.cell IS NOT OLD.cell COLLATE BINARY OR NEW.aspect IS NOT OLD.aspect COLLATE BINARY OR NEW.side IS NOT OLD.side COLLATE BINARY
  OR NEW.facing IS NOT OLD.facing COLLATE BINARY OR NEW.AutoMatch IS NOT OLD.AutoMatch COLLATE BINARY
  OR NEW.off_square IS NOT OLD.off_square COLLATE BINARY OR NEW.pcb IS NOT OLD.pcb COLLATE BINARY
  OR NEW.scale IS NOT OLD.scale COLLATE BINARY OR NEW.tagged IS NOT OLD.tagged COLLATE BINARY
BEGIN
    UPDATE cells SET cell = NEW.cell, aspect = NEW.aspect, side = NEW.side, facing = NEW.facing,
                     AutoMatch = NEW.AutoMatch, off_square = NEW.off_square, pcb = NEW.pcb,
                     scale = NEW.scale, tagged = NEW.tagged
    WHERE cell_no = OLD.cell_no;
END;

CREATE TRIGGER SYSTEM_ImageLinks_update_image INSTEAD OF UPDATE ON SYSTEM_ImageLinks
FOR EACH ROW
WHEN NEW.photo IS NOT OLD.photo COLLATE BINARY OR NEW.dt IS NOT OLD.dt COLLATE BINARY OR NEW.comments IS NOT OLD.comments COLLATE BINARY
BEGIN
    UPDATE image SET photo = NEW.photo, dt = NEW.dt, comments = NEW.comments
    WHERE image_no = OLD.image_no;
END;

CREATE TRIGGER SYSTEM_ImageLinks_update_encounter INSTEAD OF UPDATE ON SYSTEM_ImageLinks
FOR EACH ROW
WHEN NEW.ID IS NOT OLD.ID COLLATE BINARY OR NEW.mum_id IS NOT OLD.mum_id COLLATE BINARY OR NEW.AutoMatched IS NOT OLD.AutoMatched COLLATE BINARY
BEGIN
    UPDATE encounter SET ID = NEW.ID, mum_id = NEW.mum_id, AutoMatched = NEW.AutoMatched
    WHERE encounter_no = OLD.encounter_no;
END;

-- The cells of the animals of the current multi-core batch.
CREATE VIEW SYSTEM_pending_cells AS
SELECT * FROM SYSTEM_ImageLinks
WHERE ID IN (SELECT ID FROM compIDs);

-- Percentage of the ranked test subjects found at exactly each rank.
CREATE VIEW SYSTEM_overall_ranks AS
SELECT rank,
       100.0 * n / (SELECT SUM(n) FROM countranks) AS percent
FROM countranks
ORDER BY rank;

-- ---------------------------------------------------------------- saved action queries

CREATE TABLE saved_queries (
    name TEXT NOT NULL PRIMARY KEY,
    sql  TEXT NOT NULL
);

-- The test ranking, run by name after the comparisons of a test run have filled temp.
-- A test subject is a picture ("t" series, scores of all aspects and algorithms
-- together) or a cell with its algorithm letter ("s" series) of an animal whose ID
-- does not begin with a digit 1 to 9. Its rank is one more than the number of other
-- animals that score at least as well as the best score with another picture of its
-- own animal; subjects without such a score are not ranked. Pairs in temp are read
-- both ways round, since a pair of two test subjects is listed once.

INSERT INTO saved_queries (name, sql) VALUES
('t01: make IDs',
 'INSERT INTO IDs (name, ID)
  SELECT i.image, e.ID FROM image i JOIN encounter e ON e.encounter_no = i.encounter_no'),
('t04: matching temp',
 'INSERT INTO matches (pname, extension, score)
  SELECT p.subj, '''', max(p.score)
  FROM (SELECT imgPname AS subj, imgFname AS other, score FROM temp
        UNION ALL SELECT imgFname, imgPname, score FROM temp) p
  JOIN IDs a ON a.name = p.subj JOIN IDs b ON b.name = p.other
  WHERE a.ID = b.ID AND p.subj <> p.other AND NOT (coalesce(a.ID, '''') GLOB ''[1-9]*'')
  GROUP BY p.subj'),
('t05: non-matching temp',
 'INSERT INTO nonmatches (pname, extension, ID, score)
  SELECT p.subj, '''', b.ID, max(p.score)
  FROM (SELECT imgPname AS subj, imgFname AS other, score FROM temp
        UNION ALL SELECT imgFname, imgPname, score FROM temp) p
  JOIN IDs a ON a.name = p.subj JOIN IDs b ON b.name = p.other
  WHERE a.ID <> b.ID
  GROUP BY p.subj, b.ID'),
('s01: make IDs',
 'INSERT INTO IDs (name, ID) SELECT cell, ID FROM SYSTEM_ImageLinks'),
('s02: update temp, strip extension',
 'UPDATE temp SET extension = substr(pname, -1), pname = substr(pname, 1, length(pname) - 2)
  WHERE extension IS NULL AND pname LIKE ''%._'''),
('s04: matching temp',
 'INSERT INTO matches (pname, extension, score)
  SELECT p.subj, p.extension, max(p.score)
  FROM (SELECT pname AS subj, fname AS other, extension, score FROM temp
        UNION ALL SELECT fname, pname, extension, score FROM temp) p
  JOIN IDs a ON a.name = p.subj JOIN IDs b ON b.name = p.other
  JOIN cells ca ON ca.cell = p.subj JOIN cells cb ON cb.cell = p.other
  WHERE a.ID = b.ID AND ca.image <> cb.image AND NOT (coalesce(a.ID, '''') GLOB ''[1-9]*'')
  GROUP BY p.subj, p.extension'),
('s05: non-matching temp',
 'INSERT INTO nonmatches (pname, extension, ID, score)
  SELECT p.subj, p.extension, b.ID, max(p.score)
  FROM (SELECT pname AS subj, fname AS other, extension, score FROM temp
        UNION ALL SELECT fname, pname, extension, score FROM temp) p
  JOIN IDs a ON a.name = p.subj JOIN IDs b ON b.name = p.other
  WHERE a.ID <> b.ID
  GROUP BY p.subj, p.extension, b.ID');

-- The counting and ranking steps are the same for both series.
INSERT INTO saved_queries (name, sql)
SELECT s.prefix || q.name, q.sql
FROM (SELECT 't' AS prefix UNION ALL SELECT 's') s
JOIN (
  SELECT '06a: count bigger nonmatch scores' AS name,
   'INSERT INTO countscum (pname, extension, kind, n)
    SELECT m.pname, m.extension, ''bigger'', count(*) FROM matches m
    JOIN nonmatches x ON x.pname = m.pname AND x.extension = m.extension
    WHERE x.score > m.score GROUP BY m.pname, m.extension' AS sql
  UNION ALL SELECT '06b: count bigger nonmatch scores',
   'INSERT INTO countscum (pname, extension, kind, n)
    SELECT m.pname, m.extension, ''tie'', count(*) FROM matches m
    JOIN nonmatches x ON x.pname = m.pname AND x.extension = m.extension
    WHERE x.score = m.score GROUP BY m.pname, m.extension'
  UNION ALL SELECT '06c: count bigger nonmatch scores',
   'INSERT INTO countscum (pname, extension, kind, n)
    SELECT pname, extension, ''total'', sum(n) FROM countscum
    WHERE kind IN (''bigger'', ''tie'') GROUP BY pname, extension'
  UNION ALL SELECT '06d: count bigger nonmatch scores',
   'DELETE FROM countscum WHERE kind <> ''total'''
  UNION ALL SELECT '08: make default ranks',
   'INSERT INTO defaultrank (pname, extension, rank) SELECT pname, extension, NULL FROM matches'
  UNION ALL SELECT '09a: update default rank',
   'UPDATE defaultrank SET rank = 1 WHERE NOT EXISTS
    (SELECT 1 FROM typeranks t WHERE t.pname = defaultrank.pname AND t.extension = defaultrank.extension)'
  UNION ALL SELECT '09b: update default rank',
   'UPDATE defaultrank SET rank =
    (SELECT min(t.rank) FROM typeranks t WHERE t.pname = defaultrank.pname AND t.extension = defaultrank.extension)
    WHERE rank IS NULL'
  UNION ALL SELECT '10: make merged ranks',
   'INSERT INTO mergedranks (pname, extension, rank)
    SELECT m.pname, m.extension, d.rank FROM matches m
    LEFT JOIN defaultrank d ON d.pname = m.pname AND d.extension = m.extension'
  UNION ALL SELECT '11: update mergedrank nulls',
   'UPDATE mergedranks SET rank = 1 WHERE rank IS NULL'
  UNION ALL SELECT '12: make ranks',
   'INSERT INTO ranks (pname, extension, rank) SELECT pname, extension, rank FROM mergedranks'
  UNION ALL SELECT '14: count ranks',
   'INSERT INTO countranks (rank, n) SELECT rank, count(*) FROM bestranks_overall GROUP BY rank'
) q;

INSERT INTO saved_queries (name, sql) VALUES
('t07: non-1 ranks',
 'INSERT INTO typeranks (pname, extension, rank)
  SELECT pname, extension, n + 1 FROM countscum WHERE kind = ''total'' AND n > 0'),
('s07: non-1 ranks by type',
 'INSERT INTO typeranks (pname, extension, rank)
  SELECT pname, extension, n + 1 FROM countscum WHERE kind = ''total'' AND n > 0'),
('t13: save ranks as bestranks overall',
 'INSERT INTO bestranks_overall (pname, rank) SELECT pname, rank FROM ranks'),
('s13: make best overall ranks',
 'INSERT INTO bestranks_overall (pname, rank) SELECT pname, min(rank) FROM ranks GROUP BY pname'),
('s15: count ranks by extension',
 'INSERT INTO countranks_by_extension (extension, rank, n)
  SELECT extension, rank, count(*) FROM ranks GROUP BY extension, rank'),
('SYSTEM_ranks_by_extension',
 'INSERT INTO ranks_by_extension (extension, rank, percent)
  SELECT c.extension, c.rank,
         100.0 * c.n / (SELECT sum(t.n) FROM countranks_by_extension t WHERE t.extension = c.extension)
  FROM countranks_by_extension c');
