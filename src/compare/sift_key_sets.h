#pragma once
// Key sets of the key-point comparison: the key points of up to 200 extracts, each
// made once into the matcher's key list (Rankmill's prepared form), so that a pair is
// matched without reading or preparing anything again.
#include <QString>
#include <functional>
#include <vector>
#include "compare/pair_workers.h"
#include "outside/rankmill/key_list.h"
#include "shared/numeric_types.h"

namespace tavrin {

inline constexpr int kSiftLibraryBatch = 200;

struct SiftExtract {
    QString name;
    Long count = 0;
    rankmill::KeyList keys;  // made from the key file once
};

struct SiftKeySet {
    std::vector<SiftExtract> extracts;
    // Key files that exist but could not be read, with the reason.
    std::vector<QString> unreadable;
    // Extracts of an earlier batch: FillArraysSift reads into their storage rather
    // than into new memory (a library batch holds some 40 MB of key lists).
    std::vector<SiftExtract> spare;

    // Empties the set for the next batch, keeping its extracts as spares.
    void recycle();
};

struct KeyFile;

// One key file's key points in the matcher's layout.
SiftExtract sift_extract(const QString& name, const KeyFile& file);

// FillArraysSift: loads, from cells[start] on, the extracts whose key file
// (<data_folder>SiftLib/<cell>) exists, until `limit` are loaded or the cells run out.
// Cells without a key file, with a name that cannot be a file name, or with an
// unreadable key file are passed over and do not count. Returns the index of the
// first cell not looked at, where the next call goes on. Key files are read through
// their prepared copies (key_cache.h), on `workers` when given (calling `waiting`
// meanwhile, for the window's events); the set is the same either way.
size_t FillArraysSift(const std::vector<QString>& cells, size_t start, int limit, const QString& data_folder,
                      SiftKeySet& set, PairWorkers* workers = nullptr, const std::function<void()>& waiting = {});

}  // namespace tavrin
