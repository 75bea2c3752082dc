#pragma once
// The database side of the test ranking: emptying the test tables and running the
// saved ranking queries by name, each group in one transaction so that a failure
// leaves the tables (and temp) as they were.
#include <QStringList>
#include "shared/database/project_database.h"
#include "shared/database/project_queries.h"

namespace tavrin {

// The test tables in the order they are emptied (countranks twice, as the ranking
// always did).
const QStringList& test_tables_to_empty();
// The saved queries of the ranking: the t-series with "combine", else the s-series.
const QStringList& ranking_queries(bool combine);

// Empties the test tables, then runs the series in order; temp is emptied between
// the query numbered 05 and the one numbered 06a.
void calculate_test_ranks(ProjectDatabase& db, ProjectQueries& queries, bool combine);

// The counts by extension (the s-series only): empties ranks_by_extension and
// countranks_by_extension, then "s15: count ranks by extension" and
// SYSTEM_ranks_by_extension.
void count_ranks_by_extension(ProjectDatabase& db, ProjectQueries& queries);

}  // namespace tavrin
