/*
 * Builds a project database in a temporary folder for tests and gives them helpers that run SQL on
 * the fixture's own ProjectDatabase connection. Every helper goes through run(), which binds
 * values to "?" placeholders in order and throws std::runtime_error naming the SQL on any failure,
 * so a broken fixture statement stops the test. The constructor creates the schema, opens it, and,
 * unless asked for an empty database, fills the standard rows in one transaction. add_cell and
 * add_temp add rows on top of those.
 */
#include "support/fixture_db.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <stdexcept>

namespace tavrin::testing {

namespace {

// Returns the query already executed and placed before its first row; callers step through it with
// next().
QSqlQuery run(ProjectDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery q(db.connection());
    if (!q.prepare(sql)) throw std::runtime_error(("fixture prepare: " + q.lastError().text() + " in " + sql).toStdString());
    for (const QVariant& v : values) q.addBindValue(v);
    if (!q.exec()) throw std::runtime_error(("fixture exec: " + q.lastError().text() + " in " + sql).toStdString());
    return q;
}

}  // namespace

FixtureDb::FixtureDb(bool empty) {
    // An invalid temporary folder throws before any file is made.
    if (!dir_.isValid()) throw std::runtime_error("fixture: no temporary folder");
    path_ = dir_.path() + QStringLiteral("/project.db");
    create_project_database(path_);
    // open() reports failure as a message and success as an empty string.
    const QString error = db_.open(path_);
    if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
    if (!empty) fill_standard_rows();
}

QString FixtureDb::folder() const { return dir_.path() + u'/'; }

void FixtureDb::exec(const QString& sql, const QVariantList& values) { run(db_, sql, values); }

QVariant FixtureDb::scalar(const QString& sql, const QVariantList& values) {
    QSqlQuery q = run(db_, sql, values);
    return q.next() ? q.value(0) : QVariant();
}

std::vector<QVariantList> FixtureDb::rows(const QString& sql, const QVariantList& values) {
    QSqlQuery q = run(db_, sql, values);
    std::vector<QVariantList> out;
    while (q.next()) {
        QVariantList row;
        // Each row takes every column of the result, in select order.
        for (int i = 0; i < q.record().count(); ++i) row << q.value(i);
        out.push_back(row);
    }
    return out;
}

void FixtureDb::add_cell(const QString& cell, const QString& image, const QString& id, const QString& aspect,
                         const QString& side, const QString& automatch) {
    // The encounter is found by its ID, so cells of one subject share it; only the first call for
    // an ID inserts one.
    QVariant enc = scalar(QStringLiteral("SELECT encounter_no FROM encounter WHERE ID = ?"), {id});
    if (!enc.isValid()) {
        exec(QStringLiteral("INSERT INTO encounter (ID) VALUES (?)"), {id});
        // The new encounter's number is read back as the largest one present.
        enc = scalar(QStringLiteral("SELECT max(encounter_no) FROM encounter"));
    }
    // The picture is added only once. Its photo is "P_" plus the picture name and its date is
    // fixed, e.g. IMG004 gets photo "P_IMG004".
    if (!scalar(QStringLiteral("SELECT 1 FROM image WHERE image = ?"), {image}).isValid())
        exec(QStringLiteral("INSERT INTO image (image, encounter_no, photo, dt) VALUES (?, ?, ?, ?)"),
             {image, enc, QStringLiteral("P_") + image, QStringLiteral("2003-01-01T00:00:00")});
    // facing is always 'L' for added cells.
    exec(QStringLiteral("INSERT INTO cells (cell, image, aspect, side, facing, AutoMatch) VALUES (?, ?, ?, ?, 'L', ?)"),
         {cell, image, aspect, side, automatch});
}

QString FixtureDb::automatch(const QString& cell) {
    return scalar(QStringLiteral("SELECT AutoMatch FROM cells WHERE cell = ?"), {cell}).toString();
}

void FixtureDb::add_temp(const QString& img_pname, const QString& img_fname, const QString& pname,
                         const QString& fname, float score) {
    // The float is widened to double for binding, so 0.9f is stored as 0.89999997615814..., not
    // 0.9.
    exec(QStringLiteral("INSERT INTO temp (imgPname, imgFname, pname, fname, score) VALUES (?, ?, ?, ?, ?)"),
         {img_pname, img_fname, pname, fname, double(score)});
}

void FixtureDb::fill_standard_rows() {
    // All standard rows go in one transaction; if an insert throws, commit() is never reached.
    ProjectDatabase::Transaction tx(db_);
    // Numbers are given explicitly, so the encounter, image and cell numbers are the ones the
    // header lists.
    exec(QStringLiteral("INSERT INTO encounter (encounter_no, ID, mum_id) VALUES (1, 'Ab01', NULL), (2, '7B', 'Ab01')"));
    exec(QStringLiteral("INSERT INTO image (image_no, image, encounter_no, photo, dt, comments) VALUES "
                        "(1, 'IMG001', 1, 'P001', '2004-06-01T10:00:00', 'first'),"
                        "(2, 'IMG002', 1, 'P002', '2004-06-02T09:30:00', NULL),"
                        "(3, 'IMG003', 2, 'P003', '2001-03-15T12:00:00', 'library')"));
    // Head's letter HD and Flank's letter FL are the endings of the cell names inserted below.
    exec(QStringLiteral(
        "INSERT INTO aspects (aspect, aspect_letter, cell_type, pattern, show_n_spots, all_green, model_fname,"
        " scale_special, scale_mid, scale_overspill, scale_mag, scale_edge, scale_stiff, scale_twist, scale_thin,"
        " from_r, to_r, step_r, from_theta_deg, to_theta_deg, step_theta_deg, sigmax_ratio, sigmay) VALUES "
        "('Head', 'HD', 'none', 'black_stripe', 20, 0, 'head.mdl', 1, 2, 3, 4, 5, 6, 7, 8, 2, 8, 2, 0, 180, 30, 0.5, 3),"
        "('Flank', 'FL', 'lateral', 'white_dots', 30, 1, 'flank.mdl', 1, 1, 1, 1, 1, 1, 1, 1, 3, 9, 3, 0, 0, 0, 0, 0)"));
    exec(QStringLiteral("INSERT INTO cells (cell_no, cell, image, aspect, side, facing, AutoMatch) VALUES "
                        "(1, 'IMG001_HD', 'IMG001', 'Head', 'M', 'L', 'P'),"
                        "(2, 'IMG001_FL', 'IMG001', 'Flank', 'L', 'L', 'V'),"
                        "(3, 'IMG002_HD', 'IMG002', 'Head', 'M', 'L', 'E'),"
                        "(4, 'IMG002_FL', 'IMG002', 'Flank', 'R', 'R', 'P'),"
                        "(5, 'IMG003_HD', 'IMG003', 'Head', 'M', 'L', 'L'),"
                        "(6, 'IMG003_FL', 'IMG003', 'Flank', 'L', 'L', 'L')"));
    exec(QStringLiteral("INSERT INTO algy (type, letter) VALUES ('pairscan', 'p'), ('compnew_corr', 'c'),"
                        " ('compnew_spot', 's'), ('legcode', 'h'), ('CompSift', 'k')"));
    // There is no column list, so values go in the table's own column order; the first two are an
    // aspect and an algy letter.
    exec(QStringLiteral("INSERT INTO stats VALUES ('Head', 'c', 0.6, 0.1, 0.2, 0.1, 0.1),"
                        " ('Flank', 's', 0.7, 0.15, 0.25, 0.1, 0.2)"));
    // IMG001_HD has two codes, and ab12 is shared with IMG003_HD.
    exec(QStringLiteral("INSERT INTO codes (cell, code) VALUES ('IMG001_HD', 'ab12'), ('IMG001_HD', 'cd34'),"
                        " ('IMG003_HD', 'ab12')"));
    tx.commit();
}

}  // namespace tavrin::testing
