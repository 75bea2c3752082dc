#pragma once
// Which cells have a fingerprint file: one listing of the fingerprint folder instead
// of a file-system look-up per cell (an old-style comparison asks this of every
// library cell, 10,000 and more). A name counts when it is a regular file, followed
// through a link as a stat would; where the folder cannot be listed, each cell is
// looked up on its own.
#include <QString>
#include <string>
#include <unordered_set>

namespace tavrin {

class FingerprintNames {
public:
    explicit FingerprintNames(const QString& data_folder);
    // The cell is a usable cell name and its fingerprint file exists.
    bool has(const QString& cell) const;

private:
    QString data_folder_;
    bool listed_ = false;
    std::unordered_set<std::string> files_;
};

}  // namespace tavrin
