#pragma once
// add_results_to_tables: takes one results file into the database. For every accepted
// pair line the two cells' role statistics in `distribution` grow, and every
// positive score becomes a `pretemp` row (cell numbers, rounded score plus role tag);
// then `standardise` turns the best score of each pair into a `temp` row and the
// `pretemp` rows of the aspect and side are removed again. All of it runs in one
// transaction: a failure leaves the database as it was.
#include <QString>
#include "compare/compare_run.h"

namespace tavrin {

struct IntakeReport {
    long long lines = 0;          // lines read, skipped ones included
    long long pairs = 0;          // pair lines whose two cells were found
    long long same_animal = 0;    // dropped: both cells show one animal
    long long stored = 0;         // pretemp rows
    long long malformed = 0;      // fewer than three fields, or a score that is no number
    long long unknown_cells = 0;  // a cell name that table `cells` does not hold
    long long candidates = 0;     // temp rows written by standardise
    QString first_bad_line;
};

// Reads <work folder><aspect><side><letter>_results.txt (a missing file counts as
// empty). Lines it cannot use are counted, and one message names their number and
// the first of them. Database errors throw DatabaseError after rolling back.
IntakeReport add_results_to_tables(CompareRun& run, const QString& aspect, const QString& side,
                                   const QString& letter);

// The first half of the intake, inside the caller's transaction: the file's lines
// into `distribution` and `pretemp` (no standardise, no clearing, no message).
IntakeReport load_results(CompareRun& run, const QString& aspect, const QString& side, const QString& letter);

}  // namespace tavrin
