#pragma once
// The SQL texts of the program's queries. Values are always named parameters; only
// the choices of the Start press select between fixed texts.
#include <utility>
#include <vector>

namespace tavrin::sql {

using NamedSql = std::pair<const char*, const char*>;

// The queries built at a Start press.
std::vector<NamedSql> start_queries(bool pending_from_compids, bool combine, bool show_crop);

// Queries usable at any time on the open database.
std::vector<NamedSql> further_queries();

// Tables that the program empties with a one-off "DELETE FROM".
inline constexpr const char* kClearableTables[] = {
    "ranks",      "matches",   "mergedranks",       "nonmatches",         "typeranks",
    "defaultrank", "countscum", "countranks",       "IDs",                "bestranks_overall",
    "temp",       "compIDs",   "ranks_by_extension", "countranks_by_extension"};

}  // namespace tavrin::sql
