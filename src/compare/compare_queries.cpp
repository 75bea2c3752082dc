#include "compare/compare_queries.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace tavrin {

void exec_or_throw(QSqlQuery& q, const char* what) {
    if (!q.exec()) throw DatabaseError(QString::fromUtf8(what) + QStringLiteral(": ") + q.lastError().text());
}

QSqlQuery prepare_or_throw(const QSqlDatabase& db, const QString& sql, const char* what) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw DatabaseError(QString::fromUtf8(what) + QStringLiteral(": ") + q.lastError().text());
    return q;
}

std::vector<QString> CompareQueries::cell_list(QSqlQuery& q, const char* what) {
    exec_or_throw(q, what);
    std::vector<QString> cells;
    while (q.next()) cells.push_back(q.value(0).toString());
    return cells;
}

std::vector<QString> CompareQueries::pending_cells(const QString& aspect_letter, const QString& side) {
    QSqlQuery q = prepare_or_throw(db_,
                                   QStringLiteral("SELECT cell, side, AutoMatch FROM SYSTEM_ImageLinks "
                                                  "WHERE substr(cell, -2) = :pAspect_letter COLLATE NOCASE "
                                                  "AND side = :pSide AND AutoMatch = 'P' ORDER BY cell"),
                                   "q_pending_cells");
    q.bindValue(QStringLiteral(":pAspect_letter"), aspect_letter);
    q.bindValue(QStringLiteral(":pSide"), side);
    return cell_list(q, "q_pending_cells");
}

std::vector<QString> CompareQueries::pending_cell(const QString& aspect_letter, const QString& cell,
                                                  const QString& side) {
    QSqlQuery q = prepare_or_throw(db_,
                                   QStringLiteral("SELECT cell, side, AutoMatch FROM SYSTEM_ImageLinks "
                                                  "WHERE cell = :pCell AND substr(cell, -2) = :pAspect_letter "
                                                  "COLLATE NOCASE AND side = :pSide AND AutoMatch = 'P'"),
                                   "q_pending_cell");
    q.bindValue(QStringLiteral(":pCell"), cell);
    q.bindValue(QStringLiteral(":pAspect_letter"), aspect_letter);
    q.bindValue(QStringLiteral(":pSide"), side);
    return cell_list(q, "q_pending_cell");
}

std::vector<QString> CompareQueries::library_cells(const QString& aspect_letter, const QString& side) {
    QSqlQuery q = prepare_or_throw(db_,
                                   QStringLiteral("SELECT cell, side, AutoMatch FROM SYSTEM_ImageLinks "
                                                  "WHERE substr(cell, -2) = :pAspect_letter COLLATE NOCASE "
                                                  "AND side = :pSide AND AutoMatch IN ('L', 'V')"),
                                   "q_library_cells");
    q.bindValue(QStringLiteral(":pAspect_letter"), aspect_letter);
    q.bindValue(QStringLiteral(":pSide"), side);
    return cell_list(q, "q_library_cells");
}

void CompareQueries::ensure_distribution_row(const QString& filename) {
    QSqlQuery find = prepare_or_throw(
        db_, QStringLiteral("SELECT 1 FROM distribution WHERE filename = :pFilename LIMIT 1"), "q_distribution");
    find.bindValue(QStringLiteral(":pFilename"), filename);
    exec_or_throw(find, "q_distribution");
    if (find.next()) return;
    QSqlQuery add = prepare_or_throw(db_, QStringLiteral("INSERT INTO distribution (filename) VALUES (:pFilename)"),
                                     "adding a distribution row");
    add.bindValue(QStringLiteral(":pFilename"), filename);
    exec_or_throw(add, "adding a distribution row");
}

std::vector<QString> CompareQueries::codes_for_cell(const QString& cell) {
    QSqlQuery q = prepare_or_throw(db_, QStringLiteral("SELECT code FROM codes WHERE cell = :pCell"),
                                   "q_codes_for_cell");
    q.bindValue(QStringLiteral(":pCell"), cell);
    exec_or_throw(q, "q_codes_for_cell");
    std::vector<QString> codes;
    while (q.next()) {
        QVariant v = q.value(0);
        if (v.isNull()) continue;
        QString code = v.toString();
        if (!code.isEmpty()) codes.push_back(code);
    }
    return codes;
}

std::optional<ScoreModel> CompareQueries::stats(const QString& aspect, const QString& letter) {
    QSqlQuery q = prepare_or_throw(db_,
                                   QStringLiteral("SELECT rmu_match, sigma_match, rmu_nonmatch, sigma_nonmatch, p "
                                                  "FROM stats WHERE aspect = :pAspect AND algy_letter = :pAlgy"),
                                   "q_stats");
    q.bindValue(QStringLiteral(":pAspect"), aspect);
    q.bindValue(QStringLiteral(":pAlgy"), letter);
    exec_or_throw(q, "q_stats");
    if (!q.next()) return std::nullopt;
    ScoreModel m;
    m.rmu_match = q.value(0).toDouble();
    m.sigma_match = q.value(1).toDouble();
    m.rmu_nonmatch = q.value(2).toDouble();
    m.sigma_nonmatch = q.value(3).toDouble();
    m.p = q.value(4).toDouble();
    return m;
}

bool CompareQueries::move_pending_to_visual(const QString& cell) {
    QSqlQuery q = prepare_or_throw(
        db_, QStringLiteral("UPDATE cells SET AutoMatch = 'V' WHERE cell = :pCell AND AutoMatch = 'P'"),
        "moving a compared cell to V");
    q.bindValue(QStringLiteral(":pCell"), cell);
    exec_or_throw(q, "moving a compared cell to V");
    return q.numRowsAffected() > 0;
}

}  // namespace tavrin
