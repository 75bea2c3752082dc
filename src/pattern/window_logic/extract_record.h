#pragma once
// The picture whose extract is on screen: the current row of the extraction list.
#include <QString>
#include <optional>

namespace tavrin {

class ExtractRecord {
public:
    virtual ~ExtractRecord() = default;
    virtual QString cell() const = 0;
    virtual QString id() const = 0;  // the animal's ID
    // The animal ID of the list's next row; none when this is the last row. The list
    // stays on the current row.
    virtual std::optional<QString> next_id() const = 0;
    // Stores a new AutoMatch code for this row.
    virtual void store_automatch(const QString& code) = 0;
};

}  // namespace tavrin
