/*
 * Names the test tables and the saved ranking queries, and runs them through ProjectQueries inside
 * one ProjectDatabase::Transaction per group. Each group calls commit() only after its last query,
 * so a throw from any delete or query never reaches commit().
 */
#include "test_ranking_steps.h"

namespace tavrin {

const QStringList& test_tables_to_empty() {
    // The list is built once, on the first call, and returned by reference, so callers may keep
    // that reference.
    static const QStringList tables = {"ranks",      "matches",   "mergedranks", "nonmatches",
                                       "typeranks",  "defaultrank", "countscum", "countranks",
                                       "IDs",        "bestranks_overall", "countranks"};
    return tables;
}

const QStringList& ranking_queries(bool combine) {
    // Neither series has a step numbered 03. Only the separate series has a 02 step, which strips
    // the extension from temp.
    static const QStringList combined = {
        "t01: make IDs",           "t04: matching temp",
        "t05: non-matching temp",  "t06a: count bigger nonmatch scores",
        "t06b: count bigger nonmatch scores", "t06c: count bigger nonmatch scores",
        "t06d: count bigger nonmatch scores", "t07: non-1 ranks",
        "t08: make default ranks", "t09a: update default rank",
        "t09b: update default rank", "t10: make merged ranks",
        "t11: update mergedrank nulls", "t12: make ranks",
        "t13: save ranks as bestranks overall", "t14: count ranks"};
    static const QStringList separate = {
        "s01: make IDs",           "s02: update temp, strip extension",
        "s04: matching temp",      "s05: non-matching temp",
        "s06a: count bigger nonmatch scores", "s06b: count bigger nonmatch scores",
        "s06c: count bigger nonmatch scores", "s06d: count bigger nonmatch scores",
        "s07: non-1 ranks by type", "s08: make default ranks",
        "s09a: update default rank", "s09b: update default rank",
        "s10: make merged ranks",  "s11: update mergedrank nulls",
        "s12: make ranks",         "s13: make best overall ranks",
        "s14: count ranks"};
    return combine ? combined : separate;
}

void calculate_test_ranks(ProjectDatabase& db, ProjectQueries& queries, bool combine) {
    ProjectDatabase::Transaction tx(db);
    // Every test table is emptied before any ranking query runs, so each series starts from empty
    // tables.
    for (const QString& table : test_tables_to_empty()) queries.delete_all_from(table);
    for (const QString& name : ranking_queries(combine)) {
        // The scores are not needed once matches and non-matches hold them.
        if (name.mid(1, 3) == QLatin1String("06a")) queries.delete_all_from(QStringLiteral("temp"));
        queries.run_saved_query(name);
    }
    tx.commit();
}

void count_ranks_by_extension(ProjectDatabase& db, ProjectQueries& queries) {
    ProjectDatabase::Transaction tx(db);
    queries.delete_all_from(QStringLiteral("ranks_by_extension"));
    queries.delete_all_from(QStringLiteral("countranks_by_extension"));
    queries.run_saved_query(QStringLiteral("s15: count ranks by extension"));
    queries.run_saved_query(QStringLiteral("SYSTEM_ranks_by_extension"));
    tx.commit();
}

}  // namespace tavrin
