#pragma once
// The pictures of one animal on the review screen (pending_images, library_images):
// one row per photo whose file exists, rows 1 to 200.
#include <QDateTime>
#include <QString>
#include <vector>
#include "shared/database/project_rows.h"

namespace tavrin {

struct ReviewPicture {
    QString photo;     // file name without ".jpg"
    QString cell;      // the cell whose drawing file gives the crop
    QString date;      // the photo's date as text
    QString facing;    // "R": facing right
    QString side;      // "M": dorsal
    QString comments;
    QString aspect;    // kept to choose a library picture of the item's aspect
};

struct PhotoTable {
    static constexpr int kMaxRows = 200;

    std::vector<ReviewPicture> rows;  // rows[0] is row 1
    QDateTime first_date;             // earliest dt of every photo row, files missing or not

    int count() const { return int(rows.size()); }
    // Row r, counted from 1.
    ReviewPicture& row(int r) { return rows[size_t(r - 1)]; }
    const ReviewPicture& row(int r) const { return rows[size_t(r - 1)]; }
};

// The date the tables start from: later than any photo.
QDateTime review_start_date();

// The date column's text: the day, with the time of day when there is one.
QString review_date_text(const QDateTime& dt);

// Fills a table from the photo rows of one animal, in their order: rows whose
// file newpics_folder + photo + ".jpg" exists (names that are not plain file names
// never do); "L" for both facing and side when either is empty. Throws ReviewError
// when more than 200 photos exist.
PhotoTable load_photo_table(const std::vector<EncounterPhoto>& photos, const QString& newpics_folder,
                            const QString& animal_id);

// Is `name` usable as one part of a path (no "/", "\", "..", NUL, not empty)?
bool is_plain_file_name(const QString& name);

}  // namespace tavrin
