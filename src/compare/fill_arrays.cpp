#include "compare/fill_arrays.h"

#include <QFileInfo>
#include <algorithm>
#include "pattern/compnew_file.h"
#include "pattern/extract_paths.h"

namespace tavrin {

bool add_compnew_extract(const CompnewExtract& file, bool two_maps, const QString& cell, ExtractSet& set) {
    CompnewParts parts;
    parts.block_means = file.block_means.data();
    parts.spot_count = int(file.spots.size());
    parts.spots = reinterpret_cast<const Byte*>(file.spots.data());
    parts.spot_record_size = int(sizeof(SpotRecord4));
    parts.seed_count = int(file.seeds.size());
    parts.seeds = reinterpret_cast<const Byte*>(file.seeds.data());
    parts.top_map = file.top_map.data();
    parts.bot_map = two_maps ? file.bot_map.data() : nullptr;
    if (to_comparator_layout(parts, set.add(cell))) return true;
    set.drop_last();
    return false;
}

namespace {

// What reading one cell's file gave.
struct CellRead {
    enum class Outcome { Missing, Unusable, Read } outcome = Outcome::Missing;
    QString error;
    ComparatorExtract extract;
};

void read_cell(const QString& cell, const FillSource& source, CompnewExtract& file, CellRead& out) {
    if (const QString bad = cell_name_error(cell); !bad.isEmpty()) {
        out.outcome = CellRead::Outcome::Unusable;
        out.error = bad;
        return;
    }
    const QString path = compnew_file_path(source.data_folder, source.library_name, cell);
    if (!QFileInfo::exists(path)) {  // not saved for this algorithm: the next cell stands in
        out.outcome = CellRead::Outcome::Missing;
        return;
    }
    QString error;
    if (!read_compnew_file(path, source.two_maps, file, error)) {
        out.outcome = CellRead::Outcome::Unusable;
        out.error = error;
        return;
    }
    ExtractSet one;
    if (!add_compnew_extract(file, source.two_maps, cell, one)) {
        out.outcome = CellRead::Outcome::Unusable;
        out.error = QStringLiteral("The extract file %1 holds more spots or seed sets than a comparison takes.").arg(path);
        return;
    }
    out.outcome = CellRead::Outcome::Read;
    out.extract = one.extract(1);
}

}  // namespace

ArrayFillResult fill_arrays(const std::vector<QString>& cells, size_t from, int limit, const FillSource& source,
                            ExtractSet& set, PairWorkers* workers) {
    ArrayFillResult result;
    set.clear();
    limit = std::clamp(limit, 0, kExtractSetCapacity);
    size_t k = from;
    // The files are read a window at a time, on the workers when there are some. A
    // window is never longer than the room left in the set, so no file is read that
    // a one-by-one reading would not have read.
    std::vector<CellRead> window;
    while (set.n_files() < limit && k < cells.size()) {
        const size_t n = std::min(cells.size() - k, size_t(limit - set.n_files()));
        window.assign(n, CellRead{});
        auto job = [&](size_t begin, size_t end) {
            CompnewExtract file;
            for (size_t i = begin; i < end; ++i) read_cell(cells[k + i], source, file, window[i]);
        };
        if (workers)
            workers->run(n, 4, job, {});
        else
            job(0, n);
        for (size_t i = 0; i < n; ++i) {
            const QString& cell = cells[k + i];
            if (window[i].outcome == CellRead::Outcome::Unusable) {
                result.unreadable.push_back(cell);
                if (result.first_error.isEmpty()) result.first_error = window[i].error;
            } else if (window[i].outcome == CellRead::Outcome::Read) {
                set.add(cell) = window[i].extract;
                result.read.push_back(cell);
            }
        }
        k += n;
    }
    result.next = k;
    return result;
}

}  // namespace tavrin
