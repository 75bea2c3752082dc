#pragma once
// What the mode driver and the extraction loop ask of the project database, in the
// driver's own terms. The program's implementation sits on the project database
// class; keeping the seam small lets the driver be read as its steps.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>
#include "shared/database/project_rows.h"
#include "shared/numeric_types.h"

namespace tavrin {

// image_records: the pictures waiting for extraction, in cell order, with a current
// row. The extraction window reads and writes the current row too.
class ImageRecords {
public:
    virtual ~ImageRecords() = default;
    virtual int count() const = 0;
    // The cells of every row, in list order.
    virtual QStringList cells() const = 0;
    // Moves to the next row; past the last row at_end() becomes true.
    virtual void move_next() = 0;
    virtual bool at_end() const = 0;
    virtual QString cell() const = 0;
    virtual QString aspect() const = 0;
    // The current row itself, for the extraction window; none past the end.
    virtual ImageRecord* current() = 0;
    // Stores a new AutoMatch code for the current row.
    virtual void store_automatch(const QString& code) = 0;
    // The animal ID of the next row; none when the current row is the last.
    virtual std::optional<QString> next_id() const = 0;
};

struct CellLookupEntry {
    Long cell_no = 0;
    QString id;
    QString cell;
};

class DriverDatabase {
public:
    virtual ~DriverDatabase() = default;

    // Builds the parameter queries; the three choices hold until the next set-up press.
    virtual void prepare_queries(bool pending_from_compids, bool combine, bool show_crop) = 0;
    // Rows of the visual-confirmation work list (animal IDs with "combine", else cell
    // and algorithm rows).
    virtual int vcheck_list_count() = 0;
    virtual QStringList pending_ids() = 0;
    // Empties compIDs and fills it with `ids` as one change: no other instance on the
    // database ever sees it empty or half filled.
    virtual void replace_compids(const QStringList& ids) = 0;
    virtual std::vector<CellLookupEntry> cells_by_no() = 0;
    // The letter of the first `algy` row of the type; none when there is no such row.
    virtual std::optional<QString> algy_letter(const QString& type) = 0;
    virtual std::unique_ptr<ImageRecords> images_to_extract() = 0;
};

}  // namespace tavrin
