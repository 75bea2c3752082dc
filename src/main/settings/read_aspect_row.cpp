/*
 * Fetches the aspect's record through the queries and applies it, or returns the no-row message
 * when none exists.
 */
#include "read_aspect_row.h"

#include "aspect_row.h"

namespace tavrin {

std::optional<QString> read_aspect_row(ProjectQueries& queries, const QString& aspect, Settings& settings) {
    const std::optional<QSqlRecord> row = queries.aspect_record(aspect);
    if (!row) return no_aspect_row_message(aspect);
    return apply_aspect_row(settings, aspect, *row);
}

}  // namespace tavrin
