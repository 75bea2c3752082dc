#pragma once
// A results file is written under a temporary name beside its own and renamed into
// place only when its comparison step has succeeded, so a file under the real name
// is always whole: a press or instance cut off while writing leaves only a
// temporary file, which the next press that locks that aspect and side deletes unread.
#include <QString>
#include <QStringList>

namespace tavrin {

// "<results path>.<process id>.part": an outside program that outlives a killed
// press writes into its own temporary file, never into the next press's.
QString results_temp_path(const QString& results_path);

// Deletes the temporary files that runs cut off left in `folder` beside the results
// files of these names (the caller holds the locks of their aspects and sides, so no
// press of the project writes them).
void remove_results_leftovers(const QString& folder, const QStringList& results_names);

// Makes the temporary file anew and empty, once, when the press names it: whatever
// stood under that name (left by a cut-off run whose process id this one has again)
// goes first, and the press's writers then append to the new file. Empty when done,
// else the operator's reason.
QString start_results_temp(const QString& temp_path);

// Flushes the temporary file to disk and renames it to the results path. A missing
// temporary file (a step that wrote nothing) leaves no results file. Empty when done,
// else the operator's reason.
QString put_results_in_place(const QString& temp_path, const QString& results_path);

}  // namespace tavrin
