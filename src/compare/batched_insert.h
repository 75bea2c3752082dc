#pragma once
// Inserts rows into one table through prepared multi-row INSERT statements of up to
// kRowsPerStatement rows, values bound by position (the table and column names are
// fixed text of the program, never data). Cuts the per-statement cost of the results
// intake, which adds a row per results line.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace tavrin {

class BatchedInsert {
public:
    static constexpr int kRowsPerStatement = 64;

    BatchedInsert(const QSqlDatabase& db, const QString& table, const QStringList& columns, const char* what);

    // Adds one row (one value per column, in order); writes a full batch at once.
    void add(std::initializer_list<QVariant> row);
    // Writes the rows still held.
    void flush();

private:
    QSqlQuery& statement(int rows);

    QSqlDatabase db_;
    QString head_;
    QString row_marks_;
    int columns_;
    const char* what_;
    std::vector<QVariant> values_;
    std::optional<QSqlQuery> full_;
    std::optional<QSqlQuery> partial_;
    int partial_rows_ = 0;
};

}  // namespace tavrin
