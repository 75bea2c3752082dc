/*
 * Keeps the taken_results table, where rows are found by results file name and content digest. One
 * lookup tells whether a file with that content was taken in. One insert records it with its
 * pair-line count and time, and one delete drops it. All three go through file_query, which binds
 * the name and digest the same way, so they always match on the same values.
 */
#include "compare/taken_results.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>
#include "compare/compare_queries.h"

namespace tavrin {

namespace {

// A statement on one results file's row: its name and the digest of its content bound.
QSqlQuery file_query(const QSqlDatabase& db, const QString& sql, const QString& file_name, const QByteArray& digest) {
    QSqlQuery q = prepare_or_throw(db, sql, "taken_results");
    q.bindValue(QStringLiteral(":pFile"), file_name);
    // The digest is bound as Latin-1 text, one character per byte, so the lookup, insert and
    // delete all compare the same string.
    q.bindValue(QStringLiteral(":pDigest"), QString::fromLatin1(digest));
    return q;
}

}  // namespace

bool results_already_taken(const QSqlDatabase& db, const QString& file_name, const QByteArray& digest) {
    QSqlQuery q = file_query(
        db, QStringLiteral("SELECT 1 FROM taken_results WHERE results_file = :pFile AND digest = :pDigest"), file_name,
        digest);
    exec_or_throw(q, "taken_results");
    // Only whether a row exists matters; finish releases the statement at once instead of leaving
    // it active.
    const bool found = q.next();
    q.finish();
    return found;
}

void record_results_taken(const QSqlDatabase& db, const QString& file_name, const QByteArray& digest,
                          long long pair_lines) {
    QSqlQuery q = file_query(db,
                             QStringLiteral("INSERT OR REPLACE INTO taken_results (results_file, digest, pair_lines, "
                                            "date_time) VALUES (:pFile, :pDigest, :pLines, :pWhen)"),
                             file_name, digest);
    q.bindValue(QStringLiteral(":pLines"), pair_lines);
    // The time is written in ISO form, as taken_cells does.
    q.bindValue(QStringLiteral(":pWhen"), QDateTime::currentDateTime().toString(Qt::ISODate));
    exec_or_throw(q, "taken_results");
}

// Drops the record only when both name and digest match; a file with the same name but other
// content keeps its row.
void forget_results_taken(const QSqlDatabase& db, const QString& file_name, const QByteArray& digest) {
    QSqlQuery q = file_query(
        db, QStringLiteral("DELETE FROM taken_results WHERE results_file = :pFile AND digest = :pDigest"), file_name,
        digest);
    exec_or_throw(q, "taken_results");
}

}  // namespace tavrin
