#pragma once
// FillArrays: reads the compnew extract files of a list of cells into an extract set,
// from a given position in the list onward, until the set holds `limit` extracts or
// the list ends. A cell without its file is passed over and the next one read in its
// place. A file that does not hold a whole extract of the aspect's layout, or a cell
// name that cannot be a file name, is passed over too and reported.
#include <QString>
#include <vector>
#include "compare/extract_set.h"
#include "compare/pair_workers.h"

namespace tavrin {

struct FillSource {
    QString data_folder;   // ends in "/"
    QString library_name;  // checked with library_name_error
    bool two_maps = false;  // stripe patterns: spot types and the bottom map
};

struct ArrayFillResult {
    size_t next = 0;                   // the position after the last cell examined
    std::vector<QString> read;         // cells whose extract was added, in order
    std::vector<QString> unreadable;   // cells whose file or name was unusable
    QString first_error;               // what was wrong with the first of them
};

// Clears `set` first. `limit` is at most the set's capacity (200). With `workers` the
// files are read on them; the set and the result are the same either way.
ArrayFillResult fill_arrays(const std::vector<QString>& cells, size_t from, int limit, const FillSource& source,
                            ExtractSet& set, PairWorkers* workers = nullptr);

}  // namespace tavrin
