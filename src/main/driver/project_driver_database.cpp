/*
 * Implements the driver's database calls on ProjectQueries, mostly by copying query results into
 * the driver's own types. Storing an AutoMatch code updates both the stored row and the in-memory
 * record.
 */
#include "project_driver_database.h"

namespace tavrin {

void ProjectImageRecords::store_automatch(const QString& code) {
    ImageRecord* row = current();
    // Once the list has run out there is no current row, so a call here is a logic error.
    if (!row) throw std::logic_error("no current picture to store an AutoMatch code for");
    queries_.set_automatch(row->cell, code);
    row->AutoMatch = code;
}

void ProjectDriverDatabase::prepare_queries(bool pending_from_compids, bool combine, bool show_crop) {
    QueryChoices choices;
    choices.pending_from_compids = pending_from_compids;
    choices.combine = combine;
    choices.show_crop = show_crop;
    q_.prepare_queries(choices);
}

int ProjectDriverDatabase::vcheck_list_count() { return int(q_.vcheck_list().size()); }

QStringList ProjectDriverDatabase::pending_ids() {
    QStringList out;
    for (const QString& id : q_.pending_ids()) out.push_back(id);
    return out;
}

void ProjectDriverDatabase::replace_compids(const QStringList& ids) {
    // The old compIDs are deleted and the new ones inserted inside one transaction, which is
    // committed only after every insert.
    ProjectDatabase::Transaction tx(q_.database());
    q_.delete_all_from("compIDs");
    for (const QString& id : ids) q_.insert_compid(id);
    tx.commit();
}

std::vector<CellLookupEntry> ProjectDriverDatabase::cells_by_no() {
    std::vector<CellLookupEntry> out;
    for (const CellIdRow& r : q_.cells_by_no()) out.push_back({r.cell_no, r.id, r.cell});
    return out;
}

std::optional<QString> ProjectDriverDatabase::algy_letter(const QString& type) { return q_.algy_letter(type); }

// The rows are read once here; the records object keeps the queries so that it can write codes
// back later.
std::unique_ptr<ImageRecords> ProjectDriverDatabase::images_to_extract() {
    return std::make_unique<ProjectImageRecords>(q_, q_.images_to_extract());
}

}  // namespace tavrin
