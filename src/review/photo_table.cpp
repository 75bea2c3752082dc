/*
 * Builds the review's photo table for one animal from its encounter rows. It tracks the earliest
 * valid date and lists only photos whose "<name>.jpg" exists in the newpics folder, failing once
 * more than kMaxRows would be listed.
 */
#include "review/photo_table.h"
#include <QFileInfo>
#include "review/review_error.h"

namespace tavrin {

// A far-future start lets any real date replace it; with no valid date, first_date stays at this
// value.
QDateTime review_start_date() { return QDateTime(QDate(2050, 1, 1), QTime(0, 0)); }

QString review_date_text(const QDateTime& dt) {
    if (!dt.isValid()) return {};
    // Midnight is shown as the date alone, any other time adds hours, minutes and seconds.
    if (dt.time() == QTime(0, 0)) return dt.toString(QStringLiteral("yyyy-MM-dd"));
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool is_plain_file_name(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QStringLiteral("..")) &&
           !name.contains(QChar(0));
}

PhotoTable load_photo_table(const std::vector<EncounterPhoto>& photos, const QString& newpics_folder,
                            const QString& animal_id) {
    PhotoTable t;
    t.first_date = review_start_date();
    for (const EncounterPhoto& p : photos) {
        // An empty date compares with nothing, so it never becomes the first date.
        if (p.dt.isValid() && p.dt < t.first_date) t.first_date = p.dt;
        // The first date above counts every row, including rows skipped here for an unsafe name or
        // a missing file.
        if (!is_plain_file_name(p.photo) || !QFileInfo::exists(newpics_folder + p.photo + QStringLiteral(".jpg")))
            continue;
        // Reaching the limit throws rather than truncating, so the review never shows a partial
        // set.
        if (t.count() == PhotoTable::kMaxRows)
            throw ReviewError(QStringLiteral("animal %1 has more than %2 photos; the review shows at most %2")
                                  .arg(animal_id)
                                  .arg(PhotoTable::kMaxRows));
        ReviewPicture r;
        r.photo = p.photo;
        r.cell = p.cell;
        r.date = review_date_text(p.dt);
        // An empty facing or side resets both to "L", so a half-set pair is never kept.
        const bool unset = p.facing.isEmpty() || p.side.isEmpty();
        r.facing = unset ? QStringLiteral("L") : p.facing;
        r.side = unset ? QStringLiteral("L") : p.side;
        r.comments = p.comments;
        r.aspect = p.aspect;
        t.rows.push_back(std::move(r));
    }
    return t;
}

}  // namespace tavrin
