#pragma once
// What the earlier version of the comparison left in a project: it wrote results
// files under their real names (so a file cut off part way looks like a whole one)
// and recorded the files it took in by name and digest of their content (table
// taken_results) instead of per pending cell. Both are brought into the present
// record here, so that a project left part way ends as an uninterrupted run would.
#include <QSqlDatabase>
#include <QString>
#include <vector>
#include "compare/compare_run.h"

namespace tavrin {

// When the earlier version's record holds the results file at `path` (its name and
// the digest of its content), that version took in its lines: its pending cells are
// recorded in taken_cells and the old row is dropped. Runs in the caller's write
// transaction; true when the record held the file.
bool take_over_earlier_record(const QSqlDatabase& db, const QString& path, const QString& results_file,
                              const std::vector<int>& pending_cells);

enum class LeftResults {
    None,      // no file under the results file's name
    Whole,     // finished: this program's mark, or the earlier version's record or moved-on cells vouch for it
    SetAside,  // possibly cut off part way: renamed aside unread, the operator told
};

// Settles a results file found under its real name that this press did not write.
// Without this program's mark the file came from the earlier version: whole when that
// version's record holds it (taken over, as above) or when none of its pending cells
// is still pending (the instance that wrote it moved them on after closing the file);
// otherwise it may be cut off part way and is renamed to "<name>.unfinished", and its
// cells, still pending, are compared again.
LeftResults settle_left_results(CompareRun& run, const QString& aspect, const QString& side, const QString& letter);

}  // namespace tavrin
