#include "compare/batched_rows.h"

#include "compare/compare_queries.h"

namespace tavrin {

BatchedRows::BatchedRows(const QSqlDatabase& db, const QString& head, int columns, const QString& tail,
                         const char* what)
    : db_(db), head_(head), tail_(tail), columns_(columns), what_(what) {
    marks_.reserve(kRowsPerStatement * columns_);
    for (int i = 0; i < kRowsPerStatement * columns_; ++i) marks_ << QStringLiteral(":v") + QString::number(i);
    values_.reserve(size_t(kRowsPerStatement * columns_));
}

BatchedRows BatchedRows::insert_into(const QSqlDatabase& db, const QString& table, const QStringList& columns,
                                     const char* what) {
    return BatchedRows(db,
                       QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                           columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES "),
                       int(columns.size()), QString(), what);
}

QSqlQuery& BatchedRows::statement(int rows) {
    auto make = [&] {
        QStringList all;
        for (int r = 0; r < rows; ++r)
            all << QStringLiteral("(") + marks_.mid(r * columns_, columns_).join(QStringLiteral(", ")) +
                       QStringLiteral(")");
        return prepare_or_throw(db_, head_ + all.join(QStringLiteral(", ")) + tail_, what_);
    };
    if (rows == kRowsPerStatement) {
        if (!full_) full_.emplace(make());
        return *full_;
    }
    if (!partial_ || partial_rows_ != rows) {
        partial_.emplace(make());
        partial_rows_ = rows;
    }
    return *partial_;
}

void BatchedRows::add(std::initializer_list<QVariant> row) {
    for (const QVariant& v : row) values_.push_back(v);
    if (values_.size() >= size_t(kRowsPerStatement * columns_)) flush();
}

void BatchedRows::flush() {
    if (values_.empty()) return;
    const int rows = int(values_.size()) / columns_;
    QSqlQuery& q = statement(rows);
    for (int i = 0; i < int(values_.size()); ++i) q.bindValue(marks_[i], values_[size_t(i)]);
    exec_or_throw(q, what_);
    values_.clear();
}

}  // namespace tavrin
