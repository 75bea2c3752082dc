#pragma once
// A small project database for tests, in a temporary folder that is removed with
// the fixture.
//
// Standard content (FixtureDb() builds it; the names below are the ones to use):
//
//   encounter  1: ID "Ab01" (begins with a letter: a test subject), mum_id NULL
//              2: ID "7B"   (begins with a digit: library only),  mum_id "Ab01"
//   image      IMG001 (encounter 1, photo "P001", dt 2004-06-01T10:00:00, comments "first")
//              IMG002 (encounter 1, photo "P002", dt 2004-06-02T09:30:00, comments NULL)
//              IMG003 (encounter 2, photo "P003", dt 2001-03-15T12:00:00, comments "library")
//   aspects    row 1 "Head":  letter "HD", cell_type "none",    pattern "black_stripe", show_n_spots 20, all_green 0
//              row 2 "Flank": letter "FL", cell_type "lateral", pattern "white_dots",   show_n_spots 30, all_green 1
//   cells      no cell       image   aspect side facing AutoMatch
//              1  IMG001_HD  IMG001  Head   M    L      P
//              2  IMG001_FL  IMG001  Flank  L    L      V
//              3  IMG002_HD  IMG002  Head   M    L      E
//              4  IMG002_FL  IMG002  Flank  R    R      P
//              5  IMG003_HD  IMG003  Head   M    L      L
//              6  IMG003_FL  IMG003  Flank  L    L      L
//   algy       pairscan p, compnew_corr c, compnew_spot s, legcode h, CompSift k
//   stats      (Head, c: 0.6 0.1 0.2 0.1 0.1), (Flank, s: 0.7 0.15 0.25 0.1 0.2)
//   codes      IMG001_HD: "ab12", "cd34"; IMG003_HD: "ab12"
//
// Every cell name ends in its aspect letter, and drops its last three characters to
// give its picture name. Tests add or change rows with exec(); values are bound to
// "?" placeholders in order.
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>
#include <vector>
#include "shared/database/project_database.h"

namespace tavrin::testing {

class FixtureDb {
public:
    // empty = true: the schema only, no rows.
    explicit FixtureDb(bool empty = false);

    const QString& path() const { return path_; }  // the database file ("…/project.db")
    QString folder() const;                         // its folder, ending in "/"
    ProjectDatabase& db() { return db_; }           // a connection opened on path()

    void exec(const QString& sql, const QVariantList& values = {});
    // First column of the first row (an invalid QVariant when there is no row).
    QVariant scalar(const QString& sql, const QVariantList& values = {});
    std::vector<QVariantList> rows(const QString& sql, const QVariantList& values = {});

    // One more cell (and its picture and encounter when they do not exist yet).
    void add_cell(const QString& cell, const QString& image, const QString& id, const QString& aspect,
                  const QString& side, const QString& automatch);
    // The AutoMatch code of a cell as stored.
    QString automatch(const QString& cell);
    // One candidate row of table temp, its score stored as the Single it is.
    void add_temp(const QString& img_pname, const QString& img_fname, const QString& pname, const QString& fname,
                  float score);

private:
    void fill_standard_rows();

    QTemporaryDir dir_;
    QString path_;
    ProjectDatabase db_;
};

}  // namespace tavrin::testing
