/*
 * Resolves cell names to numbers and animal IDs, and numbers back to names, and caches every
 * answer for the life of the directory. find tries its own cache first, then the shared lookup's
 * name index, then a prepared query. prefetch fills the same cache in bulk, so later find calls
 * need no query. cell_of_row settles each database row and records its stored name, so name_of can
 * answer without a query.
 */
#include "compare/cell_directory.h"

#include <QVariant>
#include "compare/compare_queries.h"
#include "compare/names_lookup.h"

namespace tavrin {

namespace {

// Columns come back as number, name, ID. Readers take the ID from index 2 and the name from index
// 1. The left joins keep cells that have no image or encounter; their ID then reads as an empty
// QString.
const QString kCellSelect = QStringLiteral(
    "SELECT c.cell_no, c.cell, e.ID FROM cells c "
    "LEFT JOIN image i ON i.image = c.image "
    "LEFT JOIN encounter e ON e.encounter_no = i.encounter_no ");

}  // namespace

CellDirectory::CellDirectory(const SharedState& state, const QSqlDatabase& db, const QHash<NocaseName, int>* names)
    : state_(state),
      index_(names),
      db_(db),
      by_name_(prepare_or_throw(db, kCellSelect + QStringLiteral("WHERE c.cell = :pCell"), "q_cell_no")),
      by_no_(prepare_or_throw(db, QStringLiteral("SELECT cell FROM cells WHERE cell_no = :pCell_no"),
                              "cell name by number")) {}

std::optional<CellDirectory::Cell> CellDirectory::from_index(const QString& name) {
    if (!index_) return std::nullopt;
    auto it = index_->constFind(NocaseName{name});
    if (it == index_->constEnd()) return std::nullopt;
    // The index's values are used directly as positions in cell_lookup, and the ID returned is the
    // lookup's, not the database's.
    const SharedState::CellLookupRow& row = state_.cell_lookup[size_t(*it)];
    names_.insert(*it, row.cell);
    return Cell{*it, row.id};
}

std::optional<CellDirectory::Cell> CellDirectory::find(const QString& name) {
    auto it = cells_.constFind(name);
    if (it != cells_.constEnd()) return *it;
    // An index hit is cached under the exact spelling asked for, so another spelling of the same
    // cell takes its own cache slot.
    if (std::optional<Cell> indexed = from_index(name)) return *cells_.insert(name, indexed);

    std::optional<Cell> found;
    by_name_.bindValue(QStringLiteral(":pCell"), name);
    exec_or_throw(by_name_, "q_cell_no");
    if (by_name_.next())
        found = cell_of_row(by_name_.value(0).toInt(), by_name_.value(2).toString(), by_name_.value(1).toString());
    by_name_.finish();
    // A miss is cached as nothing too, so an unknown name costs one query per directory, not one
    // per call.
    cells_.insert(name, found);
    return found;
}

CellDirectory::Cell CellDirectory::cell_of_row(int cell_no, const QString& id, const QString& stored_name) {
    Cell c;
    c.cell_no = cell_no;
    c.id = id;
    const auto& lookup = state_.cell_lookup;
    // Example: for cell_no 5 with lookup[5].cell "ab12" and stored name "AB12", the lookup's ID
    // wins. A different or empty lookup name keeps the database ID, and number 0 never consults
    // the lookup.
    if (c.cell_no >= 1 && size_t(c.cell_no) < lookup.size() &&
        lookup[size_t(c.cell_no)].cell.compare(stored_name, Qt::CaseInsensitive) == 0 &&
        !lookup[size_t(c.cell_no)].cell.isEmpty())
        c.id = lookup[size_t(c.cell_no)].id;
    names_.insert(c.cell_no, stored_name);
    return c;
}

void CellDirectory::prefetch(const std::vector<QString>& names) {
    // The predicate caches index hits as it goes and reports names already answered from memory.
    const std::vector<QString> wanted = new_names(names, [&](const QString& n) {
        if (cells_.contains(n)) return true;
        std::optional<Cell> indexed = from_index(n);
        if (indexed) cells_.insert(n, indexed);
        return indexed.has_value();
    });
    QHash<NocaseName, Cell> by_key;
    // Rows are keyed by NocaseName of the stored name, and each wanted name is matched through the
    // same key. A wanted name with no row is cached as nothing.
    for_rows_named(db_, kCellSelect + QStringLiteral("WHERE c.cell"), wanted, "q_cell_no", [&](const NativeStatement& q) {
        const QString stored = q.text(1);
        by_key.insert(NocaseName{stored}, cell_of_row(int(q.integer(0)), q.text(2), stored));
    });
    for (const QString& n : wanted) {
        auto it = by_key.constFind(NocaseName{n});
        cells_.insert(n, it == by_key.constEnd() ? std::optional<Cell>() : std::optional<Cell>(*it));
    }
}

// Order of sources: the shared lookup, then names recorded by find, prefetch or from_index, then a
// query. An unknown number caches an empty name, so it is asked only once.
QString CellDirectory::name_of(int cell_no) {
    const auto& lookup = state_.cell_lookup;
    if (cell_no >= 1 && size_t(cell_no) < lookup.size() && !lookup[size_t(cell_no)].cell.isEmpty())
        return lookup[size_t(cell_no)].cell;
    auto it = names_.constFind(cell_no);
    if (it != names_.constEnd()) return *it;
    by_no_.bindValue(QStringLiteral(":pCell_no"), cell_no);
    exec_or_throw(by_no_, "cell name by number");
    QString name = by_no_.next() ? by_no_.value(0).toString() : QString();
    by_no_.finish();
    names_.insert(cell_no, name);
    return name;
}

}  // namespace tavrin
