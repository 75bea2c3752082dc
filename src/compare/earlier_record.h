#pragma once
// The record of results files taken in that an older version of the comparison kept
// (table taken_results): the file's name and the digest of its content, written by
// its intake and deleted when its press moved the cells on. A row left behind means a
// press cut off after that intake: its cells are still pending, and comparing them
// again must not count them twice. The record becomes the per-cell one (taken_cells).
#include <QSqlDatabase>
#include <QString>
#include <vector>
#include "compare/compare_run.h"

namespace tavrin {

// When the record holds the results file at `path` (its name and the digest of its
// content), that version took in its lines: its pending cells are recorded in
// taken_cells and the row is dropped. Runs in the caller's write transaction; true
// when the record held the file.
bool take_over_earlier_record(const QSqlDatabase& db, const QString& path, const QString& results_file,
                              const std::vector<int>& pending_cells);

// Before an aspect and side is compared: rows of the record for its results file,
// whose file is gone (deleted after that intake), tell by name only. Which pending
// cells that intake took in is read from what it wrote: a cell it took in has its
// scores counted in `distribution` and candidate rows in `temp`; a cell it did not
// has neither, or was extracted again after the intake (its drawing and extract files
// are newer: whatever the tables hold of it is of its earlier extract). Those taken
// are recorded and the rows dropped. Cells with one trace and not the other cannot be
// told apart: the operator is asked whether that press compared them. False when the
// aspect and side is not to be compared now (the operator did not say); its cells
// then stay pending.
bool settle_earlier_record(CompareRun& run, const QString& aspect, const QString& aspect_letter, const QString& side,
                           const QString& letter);

}  // namespace tavrin
