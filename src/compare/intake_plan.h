#pragma once
// The first half of the results intake, done before the write lock is taken: the
// results file is read and digested, its lines classified, the cells looked up, and
// everything the database write needs is put in memory: the role-statistics
// additions in file order, and the best tagged score of every (pending cell, other
// cell) pair. The best scores are what the intake's `pretemp` rows would give through
// q_pretemp_max; kept in memory they cost the same per line however many rows
// earlier intakes left behind.
#include <QByteArray>
#include <QString>
#include <vector>
#include "compare/compare_run.h"

namespace tavrin {

struct IntakeReport {
    long long lines = 0;          // lines read, skipped ones included
    long long pairs = 0;          // pair lines whose two cells were found
    long long same_animal = 0;    // dropped: both cells show one animal
    long long stored = 0;         // positive scores (the pretemp rows of the intake)
    long long malformed = 0;      // fewer than three fields, or a score that is no number
    long long unknown_cells = 0;  // a cell name that table `cells` does not hold
    long long candidates = 0;     // temp rows written by standardise
    bool already_taken = false;   // the file was taken in before: nothing was done
    bool waited = false;          // another instance held the write lock for a while
    QString first_bad_line;
};

// One pair's best score (the highest tagged score of its lines), by cell number.
struct BestPair {
    int pname = 0;
    int fname = 0;
    double maxscore = 0;
};

// A cell as the intake names it: its name, image name and name with the letter.
struct IntakeCellNames {
    QString cell, image, with_letter;
};

struct IntakePlan {
    QString aspect, side, letter;
    QString file_name;  // <aspect><side><letter>_results.txt
    QByteArray digest;  // of the file's bytes (hex)
    IntakeReport report;

    // Role statistics: per accepted line (file order) its first and second name, as
    // indexes into `stat_names`, and its score.
    std::vector<QString> stat_names;
    struct StatLine {
        int first = 0, second = 0;
        double score = 0;
    };
    std::vector<StatLine> stat_lines;

    // Sorted by (pname, fname), as q_pretemp_max returns them.
    std::vector<BestPair> pairs;
    // Names of the cells in `pairs`, by cell number.
    QHash<int, IntakeCellNames> names;

    // Something to take in: a line adds to the statistics or gives a candidate.
    bool changes_database() const { return !stat_lines.empty() || !pairs.empty(); }
};

// Reads <work folder><aspect><side><letter>_results.txt (a missing file counts as
// empty). Only reads the database.
IntakePlan read_intake_plan(CompareRun& run, const QString& aspect, const QString& side, const QString& letter);

}  // namespace tavrin
