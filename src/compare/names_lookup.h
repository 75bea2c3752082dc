#pragma once
// Many rows by name in a few queries. A results file names thousands of cells; one
// query per name costs more than the rest of the intake together.
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <vector>
#include "shared/database/native_statement.h"

namespace tavrin {

// Runs `select_where` followed by "IN (?, ...)" over `names` in chunks, one prepared
// statement for every chunk (the last one padded with its own last name), and hands
// each row to `row`. The names are bound values, never part of the SQL.
void for_rows_named(const QSqlDatabase& db, const QString& select_where, const std::vector<QString>& names,
                    const char* what, const std::function<void(const NativeStatement&)>& row);

// The names not yet `known`, each once, in their first order.
std::vector<QString> new_names(const std::vector<QString>& names, const std::function<bool(const QString&)>& known);

// A name as a hash key that compares and hashes as a NOCASE column does, without
// making a folded copy (the intake looks up tens of thousands of names).
struct NocaseName {
    QString text;
};
bool operator==(const NocaseName& a, const NocaseName& b) noexcept;
size_t qHash(const NocaseName& name, size_t seed = 0) noexcept;

}  // namespace tavrin
