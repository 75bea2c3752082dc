#pragma once
// Runs one statement over many rows of values: the rows go into a multi-row VALUES list
// of up to kRowsPerStatement rows, bound values of a statement run on SQLite directly
// (the statement's text is fixed text of the program, never data). Cuts the
// per-statement cost of the results intake, which writes a row per results line and
// updates a row per extract.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>
#include "shared/database/native_statement.h"

namespace tavrin {

class BatchedRows {
public:
    static constexpr int kRowsPerStatement = 64;

    // The statement is head, then "(:v0, ...), (:vN, ...)" with `columns` placeholders
    // per row, then tail.
    BatchedRows(const QSqlDatabase& db, const QString& head, int columns, const QString& tail, const char* what);

    // INSERT INTO table (columns) VALUES ...
    static BatchedRows insert_into(const QSqlDatabase& db, const QString& table, const QStringList& columns,
                                   const char* what);

    // Adds one row (one value per column, in order: whole numbers, real numbers, text
    // as a QString or as UTF-8 bytes in a QByteArray, or null); writes a full batch at
    // once.
    void add(std::initializer_list<QVariant> row);
    // Writes the rows still held.
    void flush();

private:
    NativeStatement& statement(int rows);

    QSqlDatabase db_;
    QString head_;
    QString tail_;
    int columns_;
    const char* what_;
    std::vector<QVariant> values_;
    std::optional<NativeStatement> full_;
    std::optional<NativeStatement> partial_;
    int partial_rows_ = 0;
};

}  // namespace tavrin
