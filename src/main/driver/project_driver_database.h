/*
 * Adapts the project database's queries to the mode driver's database interface.
 * ProjectDriverDatabase forwards each call to ProjectQueries. images_to_extract returns a
 * ProjectImageRecords holding the fetched rows and a cursor over them; the extraction loop steps
 * this cursor, and store_automatch writes through the same queries. Both classes hold a reference
 * to the queries object, which must outlive them.
 */
#pragma once
// The mode driver's database seam on the project database's queries.
#include "driver_database.h"
#include "shared/database/project_queries.h"

namespace tavrin {

// image_records on the rows of q_images_to_extract; codes are written through
// SYSTEM_ImageLinks as they are set.
class ProjectImageRecords : public ImageRecords {
public:
    ProjectImageRecords(ProjectQueries& queries, std::vector<ImageRecord> rows)
        : queries_(queries), rows_(std::move(rows)) {}

    int count() const override { return int(rows_.size()); }
    QStringList cells() const override {
        QStringList out;
        for (const ImageRecord& r : rows_) out.push_back(r.cell);
        return out;
    }
    void move_next() override {
        // The cursor stops one past the last row, so further calls leave it there and at_end stays
        // true.
        if (pos_ < rows_.size()) ++pos_;
    }
    bool at_end() const override { return pos_ >= rows_.size(); }
    QString cell() const override { return at_end() ? QString() : rows_[pos_].cell; }
    QString aspect() const override { return at_end() ? QString() : rows_[pos_].aspect; }
    ImageRecord* current() override { return at_end() ? nullptr : &rows_[pos_]; }
    void store_automatch(const QString& code) override;
    // Gives the id of the row after the current one, or none when the current row is the last or
    // the list is done.
    std::optional<QString> next_id() const override {
        if (pos_ + 1 >= rows_.size()) return std::nullopt;
        return rows_[pos_ + 1].id;
    }

private:
    ProjectQueries& queries_;
    std::vector<ImageRecord> rows_;
    // Starts at the first row, so it is current without a move_next call.
    size_t pos_ = 0;
};

class ProjectDriverDatabase : public DriverDatabase {
public:
    explicit ProjectDriverDatabase(ProjectQueries& queries) : q_(queries) {}

    void prepare_queries(bool pending_from_compids, bool combine, bool show_crop) override;
    int vcheck_list_count() override;
    QStringList pending_ids() override;
    void replace_compids(const QStringList& ids) override;
    std::vector<CellLookupEntry> cells_by_no() override;
    std::optional<QString> algy_letter(const QString& type) override;
    std::unique_ptr<ImageRecords> images_to_extract() override;

private:
    ProjectQueries& q_;
};

}  // namespace tavrin
