#pragma once
// Key sets of the key-point comparison: the key points of up to 200 extracts, each
// held at its real count in the matcher's layout (locations n x 4 and descriptors
// n x 128, stored column by column with n rows), so a pair is handed to the matcher
// without copying.
#include <QString>
#include <vector>
#include "shared/numeric_types.h"

namespace tavrin {

inline constexpr int kSiftLibraryBatch = 200;

struct SiftExtract {
    QString name;
    Long count = 0;
    std::vector<double> locations;  // count x 4: row, column, scale, orientation
    std::vector<Long> descriptors;  // count x 128
};

struct SiftKeySet {
    std::vector<SiftExtract> extracts;
    // Key files that exist but could not be read, with the reason.
    std::vector<QString> unreadable;
};

struct KeyFile;

// One key file's key points in the matcher's layout.
SiftExtract sift_extract(const QString& name, const KeyFile& file);

// FillArraysSift: loads, from cells[start] on, the extracts whose key file
// (<data_folder>SiftLib/<cell>) exists, until `limit` are loaded or the cells run out.
// Cells without a key file, with a name that cannot be a file name, or with an
// unreadable key file are passed over and do not count. Returns the index of the
// first cell not looked at, where the next call goes on.
size_t FillArraysSift(const std::vector<QString>& cells, size_t start, int limit, const QString& data_folder,
                      SiftKeySet& set);

}  // namespace tavrin
