#pragma once
// Results files found under their real names that this press did not write. This
// program marks every file it finishes (finished_results.h). An unmarked file came
// from an earlier version: the one just before the mark wrote its files whole under a
// temporary name and renamed them, older ones wrote under the real name, so a file
// they cut off part way looks like a whole one.
#include <QString>
#include "compare/compare_run.h"

namespace tavrin {

enum class LeftResults {
    None,      // no file under the results file's name
    Whole,     // finished: this program's mark, or the earlier versions' records vouch for it
    SetAside,  // possibly cut off part way: renamed aside unread, the operator told
};

// Settles a results file found under its real name. An unmarked file is whole when
// the older record of files taken in holds it (its cells are then recorded as taken,
// earlier_record.h), when the per-cell record holds all its pending cells (it was
// taken in), when none of its pending cells is still pending (the instance that wrote
// it moved them on after closing the file), or when the project had the layout of
// the version that wrote whole files when this version first opened it and the file
// is older than that opening. Otherwise it may be cut off part way: it is renamed to
// "<name>.unfinished" ("<name>.<n>.unfinished" when that is taken), and its cells,
// still pending, are compared again.
LeftResults settle_left_results(CompareRun& run, const QString& aspect, const QString& side, const QString& letter);

}  // namespace tavrin
