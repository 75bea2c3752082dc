#include "compare/distribution_sums.h"

#include <QVariant>
#include "compare/batched_rows.h"
#include "compare/compare_queries.h"
#include "compare/names_lookup.h"

namespace tavrin {

namespace {
const QString kRowSelect = QStringLiteral("SELECT rowid, Ln, Ls, Lss, Rn, Rs, Rss, filename FROM distribution ");
}  // namespace

DistributionSums::DistributionSums(const QSqlDatabase& db, const QString& letter)
    : db_(db),
      dot_letter_(QStringLiteral(".") + letter),
      read_(prepare_or_throw(db, kRowSelect + QStringLiteral("WHERE filename = :pFilename"), "q_distribution")) {}

const std::vector<int>& DistributionSums::rows_of(const QString& cell) {
    auto it = by_name_.find(cell);
    if (it != by_name_.end()) return *it;
    std::vector<int> found;
    read_.bindValue(QStringLiteral(":pFilename"), cell + dot_letter_);
    exec_or_throw(read_, "q_distribution");
    while (read_.next()) found.push_back(keep_row(read_));
    read_.finish();
    return *by_name_.insert(cell, std::move(found));
}

int DistributionSums::keep_row(const QSqlQuery& q) {
    const qlonglong rowid = q.value(0).toLongLong();
    auto known = by_rowid_.constFind(rowid);
    if (known != by_rowid_.constEnd()) return *known;
    Row r;
    r.rowid = rowid;
    r.filename = q.value(7).toString();
    r.sums.ln = q.value(1).toDouble();
    r.sums.ls = q.value(2).toDouble();
    r.sums.lss = q.value(3).toDouble();
    r.sums.rn = q.value(4).toDouble();
    r.sums.rs = q.value(5).toDouble();
    r.sums.rss = q.value(6).toDouble();
    const int k = int(rows_.size());
    by_filename_.insert(nocase_key(r.filename), k);
    rows_.push_back(std::move(r));
    by_rowid_.insert(rowid, k);
    return k;
}

void DistributionSums::prefetch(const std::vector<QString>& cells) {
    const std::vector<QString> wanted = new_names(cells, [&](const QString& c) { return by_name_.contains(c); });
    std::vector<QString> filenames;
    filenames.reserve(wanted.size());
    for (const QString& cell : wanted) filenames.push_back(cell + dot_letter_);
    for_rows_named(db_, kRowSelect + QStringLiteral("WHERE filename"), filenames, "q_distribution",
                   [&](const QSqlQuery& q) { keep_row(q); });
    for (size_t k = 0; k < wanted.size(); ++k) {
        auto it = by_filename_.constFind(nocase_key(filenames[k]));
        by_name_.insert(wanted[k], it == by_filename_.constEnd() ? std::vector<int>() : std::vector<int>{*it});
    }
}

void DistributionSums::add_left(const QString& cell, double score) { add_left(rows_of(cell), score); }

void DistributionSums::add_right(const QString& cell, double score) { add_right(rows_of(cell), score); }

void DistributionSums::add_left(const std::vector<int>& rows, double score) {
    for (int k : rows) {
        Row& r = rows_[size_t(k)];
        r.sums.ln += 1;
        r.sums.ls += score;
        r.sums.lss += score * score;
        r.changed = true;
    }
}

void DistributionSums::add_right(const std::vector<int>& rows, double score) {
    for (int k : rows) {
        Row& r = rows_[size_t(k)];
        r.sums.rn += 1;
        r.sums.rs += score;
        r.sums.rss += score * score;
        r.changed = true;
    }
}

const DistributionSums::Sums* DistributionSums::sums_of_file(const QString& filename) const {
    auto it = by_filename_.constFind(nocase_key(filename));
    return it == by_filename_.constEnd() ? nullptr : &rows_[size_t(*it)].sums;
}

void DistributionSums::flush() {
    // Many rows per statement: an intake against a large library changes a row per
    // library extract.
    BatchedRows write(db_, QStringLiteral("WITH v(r, ln, ls, lss, rn, rs, rss) AS (VALUES "), 7,
                      QStringLiteral(") UPDATE distribution SET Ln = v.ln, Ls = v.ls, Lss = v.lss, Rn = v.rn, "
                                     "Rs = v.rs, Rss = v.rss FROM v WHERE distribution.rowid = v.r"),
                      "q_distribution_add_left/right");
    for (Row& r : rows_) {
        if (!r.changed) continue;
        write.add({r.rowid, r.sums.ln, r.sums.ls, r.sums.lss, r.sums.rn, r.sums.rs, r.sums.rss});
        r.changed = false;
    }
    write.flush();
}

}  // namespace tavrin
