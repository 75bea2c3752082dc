#pragma once
// Which record of its comparisons a project kept when this version of the program
// first opened it (table first_opening, one row). Earlier versions left results files
// that differ in what they vouch for: the one just before the finished mark wrote its
// files whole under a temporary name, older ones wrote under the real name, where a
// file cut off part way looks whole. Only this record tells them apart afterwards.
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace tavrin {

enum class ProjectLayout {
    New,                 // made by this version
    FinishedMarks,       // results files marked finished (finished_results)
    PerCellRecord,       // cells taken in recorded per cell (taken_cells), files unmarked
    PerCellAfterDigests, // the same, in a project that kept file digests (taken_results) before
    FileDigests,         // results files taken in recorded by name and digest only
    NoRecord,            // nothing recorded of what was taken in
};

struct FirstOpening {
    ProjectLayout layout = ProjectLayout::New;
    QDateTime when;  // UTC
};

// The layout an open connection shows now, read from its tables. Throws DatabaseError.
ProjectLayout layout_of(const QSqlDatabase& db);

// Whether the record exists yet (false for a project no version of this kind opened).
bool first_opening_recorded(const QSqlDatabase& db);

// Records `layout` as the project's at its first opening, now, unless a row is there
// (another instance may have opened it meanwhile). The table must exist.
void record_first_opening(const QSqlDatabase& db, ProjectLayout layout);

// The record; none in a project opened before the record was kept.
std::optional<FirstOpening> read_first_opening(const QSqlDatabase& db);

}  // namespace tavrin
