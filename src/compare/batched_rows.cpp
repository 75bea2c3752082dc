/*
 * Collects rows of values and writes them in batches of up to kRowsPerStatement rows, each batch a
 * single statement made of head, one "(?, ...)" group per row, and tail. add queues values and
 * flushes once a batch is full, and flush binds each held value by position and runs the
 * statement. statement keeps one prepared statement for full batches and one for the last partial
 * size. Rows still held are written only when flush is called.
 */
#include "compare/batched_rows.h"


namespace tavrin {

BatchedRows::BatchedRows(const QSqlDatabase& db, const QString& head, int columns, const QString& tail,
                         const char* what)
    : db_(db), head_(head), tail_(tail), columns_(columns), what_(what) {
    // Leaves room for one full batch, so the values do not reallocate between flushes.
    values_.reserve(size_t(kRowsPerStatement * columns_));
}

BatchedRows BatchedRows::insert_into(const QSqlDatabase& db, const QString& table, const QStringList& columns,
                                     const char* what) {
    return BatchedRows(db,
                       QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                           columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES "),
                       int(columns.size()), QString(), what);
}

NativeStatement& BatchedRows::statement(int rows) {
    auto make = [&] {
        QStringList marks;
        for (int c = 0; c < columns_; ++c) marks << QStringLiteral("?");
        const QString row = QStringLiteral("(") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
        QStringList all;
        for (int r = 0; r < rows; ++r) all << row;
        return NativeStatement(db_, head_ + all.join(QStringLiteral(", ")) + tail_, what_);
    };
    // Full batches all share one size, so their statement is built once and reused.
    if (rows == kRowsPerStatement) {
        if (!full_) full_.emplace(make());
        return *full_;
    }
    // A partial statement is rebuilt only when the row count changes: batches of 10 and then 5
    // rows build two statements.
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
    // Assumes the held values form whole rows. With 3 columns and 60 values held, this gives 20
    // rows.
    const int rows = int(values_.size()) / columns_;
    NativeStatement& q = statement(rows);
    // Placeholders count from 1, so row r and column c bind at r * columns_ + c + 1.
    for (int i = 0; i < int(values_.size()); ++i) {
        const QVariant& v = values_[size_t(i)];
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: q.bind(i + 1, v.toDouble()); break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Bool: q.bind(i + 1, v.toLongLong()); break;
        case QMetaType::QString: q.bind(i + 1, v.toString()); break;
        case QMetaType::QByteArray: q.bind_utf8(i + 1, v.toByteArray()); break;
        default:
            if (v.isNull()) q.bind_null(i + 1);
            else q.bind(i + 1, v.toString());
        }
    }
    q.run();
    // Clearing keeps the reserved capacity for the next batch.
    values_.clear();
}

}  // namespace tavrin
