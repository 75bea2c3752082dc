#include "compare/distribution_sums.h"

#include <QVariant>
#include "compare/compare_queries.h"
#include "compare/names_lookup.h"

namespace tavrin {

namespace {
const QString kRowSelect = QStringLiteral("SELECT rowid, Ln, Ls, Lss, Rn, Rs, Rss, filename FROM distribution ");
}  // namespace

DistributionSums::DistributionSums(const QSqlDatabase& db, const QString& letter)
    : db_(db),
      dot_letter_(QStringLiteral(".") + letter),
      read_(prepare_or_throw(db, kRowSelect + QStringLiteral("WHERE filename = :pFilename"), "q_distribution")),
      write_(prepare_or_throw(db,
                              QStringLiteral("UPDATE distribution SET Ln = :pLn, Ls = :pLs, Lss = :pLss, "
                                             "Rn = :pRn, Rs = :pRs, Rss = :pRss WHERE rowid = :pRow"),
                              "q_distribution_add_left/right")) {}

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
    r.ln = q.value(1).toDouble();
    r.ls = q.value(2).toDouble();
    r.lss = q.value(3).toDouble();
    r.rn = q.value(4).toDouble();
    r.rs = q.value(5).toDouble();
    r.rss = q.value(6).toDouble();
    rows_.push_back(r);
    by_rowid_.insert(rowid, int(rows_.size() - 1));
    return int(rows_.size() - 1);
}

void DistributionSums::prefetch(const std::vector<QString>& cells) {
    const std::vector<QString> wanted = new_names(cells, [&](const QString& c) { return by_name_.contains(c); });
    std::vector<QString> filenames;
    filenames.reserve(wanted.size());
    for (const QString& cell : wanted) filenames.push_back(cell + dot_letter_);
    QHash<QString, int> by_key;
    for_rows_named(db_, kRowSelect + QStringLiteral("WHERE filename"), filenames, "q_distribution",
                   [&](const QSqlQuery& q) { by_key.insert(nocase_key(q.value(7).toString()), keep_row(q)); });
    for (size_t k = 0; k < wanted.size(); ++k) {
        auto it = by_key.constFind(nocase_key(filenames[k]));
        by_name_.insert(wanted[k], it == by_key.constEnd() ? std::vector<int>() : std::vector<int>{*it});
    }
}

void DistributionSums::add_left(const QString& cell, double score) { add_left(rows_of(cell), score); }

void DistributionSums::add_right(const QString& cell, double score) { add_right(rows_of(cell), score); }

void DistributionSums::add_left(const std::vector<int>& rows, double score) {
    for (int k : rows) {
        Row& r = rows_[size_t(k)];
        r.ln += 1;
        r.ls += score;
        r.lss += score * score;
        r.changed = true;
    }
}

void DistributionSums::add_right(const std::vector<int>& rows, double score) {
    for (int k : rows) {
        Row& r = rows_[size_t(k)];
        r.rn += 1;
        r.rs += score;
        r.rss += score * score;
        r.changed = true;
    }
}

void DistributionSums::flush() {
    for (Row& r : rows_) {
        if (!r.changed) continue;
        write_.bindValue(QStringLiteral(":pLn"), r.ln);
        write_.bindValue(QStringLiteral(":pLs"), r.ls);
        write_.bindValue(QStringLiteral(":pLss"), r.lss);
        write_.bindValue(QStringLiteral(":pRn"), r.rn);
        write_.bindValue(QStringLiteral(":pRs"), r.rs);
        write_.bindValue(QStringLiteral(":pRss"), r.rss);
        write_.bindValue(QStringLiteral(":pRow"), r.rowid);
        exec_or_throw(write_, "q_distribution_add_left/right");
        r.changed = false;
    }
}

}  // namespace tavrin
