#pragma once
// Cell numbers, names and animal IDs for the results intake. Names seen once are
// remembered for the rest of the intake (one database look-up per distinct cell).
// IDs and names come from the shared cell lookup where it holds the cell, else from
// the database. Given an index of the cell lookup's names, names found there need no
// database look-up at all: the lookup is filled from table `cells` at every Start.
#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <optional>
#include <vector>
#include "compare/names_lookup.h"
#include "shared/shared_state.h"

namespace tavrin {

class CellDirectory {
public:
    struct Cell {
        int cell_no = 0;
        QString id;  // animal ID; empty when unknown
    };

    // `names`: the cell lookup's names, as CompareRun::cell_names()
    // gives them; null to ask the database for every name.
    CellDirectory(const SharedState& state, const QSqlDatabase& db, const QHash<NocaseName, int>* names = nullptr);

    // q_cell_no: nothing when table `cells` has no such cell.
    std::optional<Cell> find(const QString& name);
    // Looks up many names in a few queries, so that find() then answers them from
    // memory: a results file names thousands of cells.
    void prefetch(const std::vector<QString>& names);
    // The cell name of a number (column 2 of the cell lookup); empty when unknown.
    QString name_of(int cell_no);

private:
    Cell cell_of_row(int cell_no, const QString& id, const QString& stored_name);
    // The cell of `name` in the lookup's index, when it is there.
    std::optional<Cell> from_index(const QString& name);

    const SharedState& state_;
    const QHash<NocaseName, int>* index_;
    QSqlDatabase db_;
    QSqlQuery by_name_;
    QSqlQuery by_no_;
    QHash<QString, std::optional<Cell>> cells_;
    QHash<int, QString> names_;
};

// Both cells show one animal: equal, known IDs.
inline bool same_animal(const CellDirectory::Cell& a, const CellDirectory::Cell& b) {
    return !a.id.isEmpty() && a.id == b.id;
}

}  // namespace tavrin
