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

ArrayFillResult fill_arrays(const std::vector<QString>& cells, size_t from, int limit, const FillSource& source,
                            ExtractSet& set) {
    ArrayFillResult result;
    set.clear();
    limit = std::clamp(limit, 0, kExtractSetCapacity);
    size_t k = from;
    CompnewExtract file;
    auto unusable = [&](const QString& cell, const QString& why) {
        result.unreadable.push_back(cell);
        if (result.first_error.isEmpty()) result.first_error = why;
    };
    for (; set.n_files() < limit && k < cells.size(); ++k) {
        const QString& cell = cells[k];
        if (const QString bad = cell_name_error(cell); !bad.isEmpty()) {
            unusable(cell, bad);
            continue;
        }
        const QString path = compnew_file_path(source.data_folder, source.library_name, cell);
        if (!QFileInfo::exists(path)) continue;  // not saved for this algorithm: the next cell stands in
        QString error;
        if (!read_compnew_file(path, source.two_maps, file, error)) {
            unusable(cell, error);
            continue;
        }
        if (!add_compnew_extract(file, source.two_maps, cell, set)) {
            unusable(cell, QStringLiteral("The extract file %1 holds more spots or seed sets than a comparison "
                                          "takes.")
                               .arg(path));
            continue;
        }
        result.read.push_back(cell);
    }
    result.next = k;
    return result;
}

}  // namespace tavrin
