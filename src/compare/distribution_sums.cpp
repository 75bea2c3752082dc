/*
 * Keeps each `distribution` row read during one intake in rows_, reached through two caches.
 * by_name_ maps a cell name, as asked, to a row index or -1, and by_filename_ maps the stored
 * filename, letter case ignored, to the same index. row_of and prefetch fill both caches; add_left
 * and add_right change the sums in memory and mark the row; flush writes the marked rows back by
 * rowid. An index handed out stays valid for the object's life, because rows_ only grows.
 */
#include "compare/distribution_sums.h"

#include <QVariant>
#include "compare/batched_rows.h"
#include "compare/compare_queries.h"
#include "compare/names_lookup.h"

namespace tavrin {

namespace {
constexpr const char* kReading = "reading distribution rows";
const QString kRowSelect = QStringLiteral("SELECT rowid, Ln, Ls, Lss, Rn, Rs, Rss, filename FROM distribution ");
}  // namespace

DistributionSums::DistributionSums(const QSqlDatabase& db, const QString& letter)
    : db_(db),
      dot_letter_(QStringLiteral(".") + letter),
      read_(db, kRowSelect + QStringLiteral("WHERE filename = ?"), kReading) {}

// A miss is cached too: a cell without a row stores -1 and is not queried again.
int DistributionSums::row_of(const QString& cell) {
    auto it = by_name_.constFind(cell);
    if (it != by_name_.constEnd()) return *it;
    int found = -1;
    read_.bind(1, cell + dot_letter_);
    if (read_.next()) {
        // Only the first matching row is kept; the rest of the result is stepped through unread.
        found = keep_row(read_);
        while (read_.next()) {
        }
    }
    by_name_.insert(cell, found);
    return found;
}

int DistributionSums::keep_row(const NativeStatement& q) {
    // Column 7 is the filename. A row already kept under that name in any letter case returns its
    // existing index, so two cells that differ only in case share one Row.
    const NocaseName key{q.text(7)};
    auto known = by_filename_.constFind(key);
    if (known != by_filename_.constEnd()) return *known;
    Row r;
    r.rowid = q.integer(0);
    r.sums.ln = q.real(1);
    r.sums.ls = q.real(2);
    r.sums.lss = q.real(3);
    r.sums.rn = q.real(4);
    r.sums.rs = q.real(5);
    r.sums.rss = q.real(6);
    // The value returned is an index into rows_, not the table's rowid.
    const int k = int(rows_.size());
    rows_.push_back(r);
    by_filename_.insert(key, k);
    return k;
}

void DistributionSums::prefetch(const std::vector<QString>& cells) {
    // Cells already cached in by_name_ are not looked up again.
    const std::vector<QString> wanted = new_names(cells, [&](const QString& c) { return by_name_.contains(c); });
    std::vector<QString> filenames;
    filenames.reserve(wanted.size());
    for (const QString& cell : wanted) filenames.push_back(cell + dot_letter_);
    for_rows_named(db_, kRowSelect + QStringLiteral("WHERE filename"), filenames, kReading,
                   [&](const NativeStatement& q) { keep_row(q); });
    by_name_.reserve(by_name_.size() + qsizetype(wanted.size()));
    // filenames runs parallel to wanted, so filenames[k] is wanted[k] followed by the dot and
    // letter. A name the query returned no row for is cached as -1.
    for (size_t k = 0; k < wanted.size(); ++k) by_name_.insert(wanted[k], by_filename_.value(NocaseName{filenames[k]}, -1));
}

namespace {
// One score more for a role: n + 1, sum + score, sum of squares + score squared.
void add_score(double& n, double& sum, double& squares, double score) {
    // Worked: n = 2, sum = 1.0 and squares = 0.6 with score 0.5 become 3, 1.5 and 0.85.
    n += 1;
    sum += score;
    squares += score * score;
}
}  // namespace

void DistributionSums::add_left(int row, double score) {
    // -1 from row_of means the cell has no row, so the score is dropped.
    if (row < 0) return;
    Row& r = rows_[size_t(row)];
    add_score(r.sums.ln, r.sums.ls, r.sums.lss, score);
    r.changed = true;
}

void DistributionSums::add_right(int row, double score) {
    if (row < 0) return;
    Row& r = rows_[size_t(row)];
    add_score(r.sums.rn, r.sums.rs, r.sums.rss, score);
    r.changed = true;
}

const DistributionSums::Sums* DistributionSums::sums_of_file(const QString& filename) const {
    auto it = by_filename_.constFind(NocaseName{filename});
    // The pointer points into rows_, so it holds only until a later row_of or prefetch adds a row
    // and the vector grows.
    return it == by_filename_.constEnd() ? nullptr : &rows_[size_t(*it)].sums;
}

void DistributionSums::flush() {
    // One prepared statement stepped once a row: an intake against a large library
    // changes a row per library extract, and a statement run on SQLite directly costs
    // less a row than rows gathered into one statement.
    NativeStatement write(db_,
                          QStringLiteral("UPDATE distribution SET Ln = ?, Ls = ?, Lss = ?, Rn = ?, Rs = ?, Rss = ? "
                                         "WHERE rowid = ?"),
                          "adding scores to distribution rows");
    for (Row& r : rows_) {
        // Unchanged rows are not written. Clearing changed means a second flush writes only what
        // changed after the first.
        if (!r.changed) continue;
        write.bind(1, r.sums.ln);
        write.bind(2, r.sums.ls);
        write.bind(3, r.sums.lss);
        write.bind(4, r.sums.rn);
        write.bind(5, r.sums.rs);
        write.bind(6, r.sums.rss);
        write.bind(7, r.rowid);
        write.run();
        r.changed = false;
    }
}

}  // namespace tavrin
