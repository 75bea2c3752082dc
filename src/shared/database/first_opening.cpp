/*
 * Reads and writes the one-row first_opening table, and works out a project's layout from which
 * tables it has. Every statement goes through run, which prepares the SQL, binds the values by
 * position and executes it. A failure throws DatabaseError carrying the first 80 characters of the
 * SQL, with the database file named. kNames maps each layout to its stored text:
 * record_first_opening writes that text with the current UTC time, and read_first_opening maps the
 * text back to a layout.
 */
#include "shared/database/first_opening.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <array>
#include "shared/database/database_failure.h"
#include "shared/database/project_database.h"

namespace tavrin {

namespace {

// Stored as text, so that the row reads plainly in any SQLite tool.
constexpr std::array<std::pair<ProjectLayout, const char*>, 6> kNames{{
    {ProjectLayout::New, "new"},
    {ProjectLayout::FinishedMarks, "finished marks"},
    {ProjectLayout::PerCellRecord, "per-cell record"},
    {ProjectLayout::PerCellAfterDigests, "per-cell record after file digests"},
    {ProjectLayout::FileDigests, "file digests"},
    {ProjectLayout::NoRecord, "no record"},
}};

// Values are bound only after a successful prepare, and a failed prepare or exec throws, so a
// caller always gets a query that has run.
QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(db);
    bool ok = q.prepare(sql);
    for (int i = 0; ok && i < values.size(); ++i) q.bindValue(i, values[i]);
    if (!ok || !q.exec())
        throw DatabaseError(naming_database_file(
            QStringLiteral("Database error in \"%1\": %2").arg(sql.left(80), q.lastError().text()), db));
    return q;
}

// The table name is passed as a bound value to the sqlite_master lookup; any returned row means
// the table exists.
bool has_table(const QSqlDatabase& db, const char* name) {
    QSqlQuery q = run(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                      {QString::fromLatin1(name)});
    return q.next();
}

}  // namespace

// Checked from the newest mark to the oldest: finished_results wins over everything; taken_cells
// with taken_results gives PerCellAfterDigests and taken_cells alone gives PerCellRecord;
// taken_results alone gives FileDigests; none of the three gives NoRecord.
ProjectLayout layout_of(const QSqlDatabase& db) {
    if (has_table(db, "finished_results")) return ProjectLayout::FinishedMarks;
    const bool digests = has_table(db, "taken_results");
    if (has_table(db, "taken_cells")) return digests ? ProjectLayout::PerCellAfterDigests : ProjectLayout::PerCellRecord;
    return digests ? ProjectLayout::FileDigests : ProjectLayout::NoRecord;
}

bool first_opening_recorded(const QSqlDatabase& db) { return has_table(db, "first_opening"); }

void record_first_opening(const QSqlDatabase& db, ProjectLayout layout) {
    QString name;
    for (const auto& [l, text] : kNames)
        if (l == layout) name = QString::fromLatin1(text);
    // The INSERT … SELECT … WHERE NOT EXISTS inserts nothing when a row is already there, so
    // calling it again keeps the first record.
    run(db,
        QStringLiteral("INSERT INTO first_opening (layout, date_time) SELECT ?, ? "
                       "WHERE NOT EXISTS (SELECT 1 FROM first_opening)"),
        {name, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)});
}

std::optional<FirstOpening> read_first_opening(const QSqlDatabase& db) {
    if (!first_opening_recorded(db)) return std::nullopt;
    // Only the earliest row by rowid counts, even if more than one exists.
    QSqlQuery q = run(db, QStringLiteral("SELECT layout, date_time FROM first_opening ORDER BY rowid LIMIT 1"));
    // A table that exists but has no rows reads as no record.
    if (!q.next()) return std::nullopt;
    const QString name = q.value(0).toString();
    for (const auto& [l, text] : kNames)
        if (name == QLatin1String(text)) {
            // Written in UTC with its "Z", which reads back as UTC.
            return FirstOpening{l, QDateTime::fromString(q.value(1).toString(), Qt::ISODateWithMs)};
        }
    return std::nullopt;  // a layout this version does not know: vouch for nothing
}

}  // namespace tavrin
