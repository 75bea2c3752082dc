#pragma once
// Running role statistics of the `distribution` rows touched by one intake. Each row
// is read once, every score is added in file order exactly as the per-line updates
// would add it (Ln + 1, Ls + score, Lss + score squared), and the rows are written
// back once at the end. Filenames are unique regardless of letter case, so names that
// differ only in case share one row.
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <vector>
#include "compare/names_lookup.h"
#include "shared/database/native_statement.h"

namespace tavrin {

class DistributionSums {
public:
    struct Sums {
        double ln = 0, ls = 0, lss = 0, rn = 0, rs = 0, rss = 0;
    };

    // The rows of `letter`: a cell's row has the filename cell & "." & letter.
    DistributionSums(const QSqlDatabase& db, const QString& letter);

    // The row of a cell, -1 when the table has none.
    int row_of(const QString& cell);
    // Looks up the rows of many cells in a few queries; row_of then answers them from
    // memory.
    void prefetch(const std::vector<QString>& cells);
    // One score more in the left / right role statistics of a row of row_of: nothing
    // for -1, a cell without a row.
    void add_left(int row, double score);
    void add_right(int row, double score);

    // Writes every changed row.
    void flush();

    // The sums of the row named `filename` (letter case ignored) when this intake has
    // read it: after flush() they are what the table holds. Null for a row not read.
    const Sums* sums_of_file(const QString& filename) const;

private:
    int keep_row(const NativeStatement& q);

    struct Row {
        qlonglong rowid = 0;
        Sums sums;
        bool changed = false;
    };
    QSqlDatabase db_;
    QString dot_letter_;
    NativeStatement read_;
    QHash<QString, int> by_name_;      // cell name as asked -> row or -1
    QHash<NocaseName, int> by_filename_;  // the stored filename -> row
    std::vector<Row> rows_;
};

}  // namespace tavrin
