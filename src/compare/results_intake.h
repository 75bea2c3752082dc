#pragma once
// add_results_to_tables: takes one results file into the database. For every accepted
// pair line the two cells' role statistics in `distribution` grow, and the best
// positive score of every pair becomes a `temp` candidate row through `standardise`.
//
// The file is read and resolved to cell numbers first, without the write lock
// (read_intake_plan); then one short write transaction, taken with WriteTurn so that
// several program instances wait for each other instead of failing, adds the
// statistics, writes the candidates and records the file's pending cells as taken in
// (taken_cells, per results file name). A line whose pending cells are all recorded
// for this file name already is left out: a file read twice after an interruption,
// or the same cells compared again while still pending, counts nothing twice. A file
// that the earlier version's record (name and digest of the content) names as taken
// in has its cells recorded first. A failure leaves the database as it was.
#include <QString>
#include "compare/compare_run.h"
#include "compare/intake_plan.h"

namespace tavrin {

// Reads <work folder><aspect><side><letter>_results.txt (a missing file counts as
// empty). Lines it cannot use are counted, and one message names their number and
// the first of them. Database errors throw DatabaseError after rolling back.
IntakeReport add_results_to_tables(CompareRun& run, const QString& aspect, const QString& side,
                                   const QString& letter);

}  // namespace tavrin
