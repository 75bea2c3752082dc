#include "compare/fill_arrays.h"

#include <algorithm>
#include "pattern/compnew_file.h"
#include "pattern/extract_paths.h"

namespace tavrin {

bool add_compnew_extract(const CompnewExtract& file, bool two_maps, const QString& cell, ExtractSet& set) {
    if (compnew_to_layout(file, two_maps, set.add(cell))) return true;
    set.drop_last();
    return false;
}

bool compnew_to_layout(const CompnewExtract& file, bool two_maps, ComparatorExtract& out) {
    CompnewParts parts;
    parts.block_means = file.block_means.data();
    parts.spot_count = int(file.spots.size());
    parts.spots = reinterpret_cast<const Byte*>(file.spots.data());
    parts.spot_record_size = int(sizeof(SpotRecord4));
    parts.seed_count = int(file.seeds.size());
    parts.seeds = reinterpret_cast<const Byte*>(file.seeds.data());
    parts.top_map = file.top_map.data();
    parts.bot_map = two_maps ? file.bot_map.data() : nullptr;
    return to_comparator_layout(parts, out);
}

namespace {

// What reading one cell's file gave.
struct CellRead {
    enum class Outcome { Missing, Unusable, Read } outcome = Outcome::Missing;
    QString error;
};

CellRead read_cell(const QString& cell, const FillSource& source, CompnewExtract& file, ComparatorExtract& out) {
    if (const QString bad = cell_name_error(cell); !bad.isEmpty()) return {CellRead::Outcome::Unusable, bad};
    const QString path = compnew_file_path(source.data_folder, source.library_name, cell);
    QString error;
    bool missing = false;
    if (!read_compnew_file(path, source.two_maps, file, error, &missing))  // missing: the next cell stands in
        return {missing ? CellRead::Outcome::Missing : CellRead::Outcome::Unusable, error};
    if (!compnew_to_layout(file, source.two_maps, out))
        return {CellRead::Outcome::Unusable,
                QStringLiteral("The extract file %1 holds more spots or seed sets than a comparison takes.").arg(path)};
    return {CellRead::Outcome::Read, {}};
}

}  // namespace

ArrayFillResult fill_arrays(const std::vector<QString>& cells, size_t from, int limit, const FillSource& source,
                            ExtractSet& set, PairWorkers* workers) {
    ArrayFillResult result;
    set.clear();
    limit = std::clamp(limit, 0, kExtractSetCapacity);
    size_t k = from;
    // The files are read a window at a time straight into the set's slots, on the
    // workers when there are some; slots whose file was missing or unusable go again.
    // A window is never longer than the room left in the set, so no file is read
    // that a one-by-one reading would not have read.
    std::vector<CellRead> window;
    while (set.n_files() < limit && k < cells.size()) {
        const size_t n = std::min(cells.size() - k, size_t(limit - set.n_files()));
        const int base = set.n_files();
        for (size_t i = 0; i < n; ++i) set.add(cells[k + i]);
        window.assign(n, CellRead{});
        auto job = [&](size_t begin, size_t end) {
            CompnewExtract file;
            for (size_t i = begin; i < end; ++i)
                window[i] = read_cell(cells[k + i], source, file, set.slot(base + 1 + int(i)));
        };
        if (workers)
            workers->run(n, 4, job, {});
        else
            job(0, n);
        for (size_t i = 0; i < n; ++i) {
            if (window[i].outcome == CellRead::Outcome::Unusable) {
                result.unreadable.push_back(cells[k + i]);
                if (result.first_error.isEmpty()) result.first_error = window[i].error;
            } else if (window[i].outcome == CellRead::Outcome::Read) {
                result.read.push_back(cells[k + i]);
            }
        }
        for (size_t i = n; i-- > 0;)
            if (window[i].outcome != CellRead::Outcome::Read) set.remove(base + 1 + int(i));
        k += n;
    }
    result.next = k;
    return result;
}

}  // namespace tavrin
