#include "compare/distribution_sums.h"

#include <QVariant>
#include "compare/compare_queries.h"

namespace tavrin {

DistributionSums::DistributionSums(const QSqlDatabase& db, const QString& letter)
    : dot_letter_(QStringLiteral(".") + letter),
      read_(prepare_or_throw(db,
                             QStringLiteral("SELECT rowid, Ln, Ls, Lss, Rn, Rs, Rss FROM distribution "
                                            "WHERE filename = :pFilename"),
                             "q_distribution")),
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
    while (read_.next()) {
        qlonglong rowid = read_.value(0).toLongLong();
        auto known = by_rowid_.constFind(rowid);
        if (known != by_rowid_.constEnd()) {
            found.push_back(*known);
            continue;
        }
        Row r;
        r.rowid = rowid;
        r.ln = read_.value(1).toDouble();
        r.ls = read_.value(2).toDouble();
        r.lss = read_.value(3).toDouble();
        r.rn = read_.value(4).toDouble();
        r.rs = read_.value(5).toDouble();
        r.rss = read_.value(6).toDouble();
        rows_.push_back(r);
        by_rowid_.insert(rowid, int(rows_.size() - 1));
        found.push_back(int(rows_.size() - 1));
    }
    read_.finish();
    return *by_name_.insert(cell, std::move(found));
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
